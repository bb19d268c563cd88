/*
 * Builds the icons from drawing functions instead of image files. Each public function wraps a
 * lambda in a SymbolIconEngine, and QIcon calls that engine whenever it needs a size, mode or
 * state. The engine maps the unit square onto the target and sets the pen before it runs the
 * lambda. Coordinates are written as n / 24, so a symbol reads as if laid out on a 24 by 24 grid.
 */
#include "common/TitleBarIcons.h"

#include <QIconEngine>
#include <QPainter>
#include <functional>

namespace zelvar::gui {

namespace {

// Draws a symbol into a unit square (0..1 on both axes), scaled to whatever size is asked for.
// The state tells a switch's on look from its off look.
using SymbolDrawing = std::function<void(QPainter&, QIcon::State)>;

// Keeps only the colour and the drawing, no rendered image, so every request is drawn afresh at
// its own size.
class SymbolIconEngine : public QIconEngine {
public:
    SymbolIconEngine(QColor colour, SymbolDrawing drawing)
        : colour_(colour), drawing_(std::move(drawing)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        // The painter belongs to the caller, so the scaling, pen and brush set here and in the
        // drawing must be undone by the restore at the end.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->translate(rect.topLeft());
        // From here one unit is the whole width or height, so a drawing must use fractions: 12.0 /
        // 24 lands on pixel 12 of a 24 pixel icon and on pixel 24 of a 48 pixel one.
        painter->scale(rect.width(), rect.height());
        QColor colour = colour_;
        if (mode == QIcon::Disabled) {
            colour.setAlphaF(0.38f);
        }
        QPen pen(colour);
        // The width is scaled along with the shape: 2 pixels at size 24, 4 at size 48. A width of
        // 1 would cover the whole icon.
        pen.setWidthF(2.0 / 24.0);
        pen.setCapStyle(Qt::RoundCap);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        drawing_(*painter, state);
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap image(size);
        // A new pixmap's content is undefined, and the drawings leave most of it untouched.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return image;
    }

    QIconEngine* clone() const override { return new SymbolIconEngine(colour_, drawing_); }

private:
    QColor colour_;
    SymbolDrawing drawing_;
};

QIcon symbolIcon(QColor colour, SymbolDrawing drawing) {
    // The QIcon takes ownership of the engine and deletes it.
    return QIcon(new SymbolIconEngine(colour, std::move(drawing)));
}

}  // namespace

QIcon infoIcon(QColor colour) {
    return symbolIcon(colour, [colour](QPainter& painter, QIcon::State) {
        painter.drawEllipse(QRectF(2.0 / 24, 2.0 / 24, 20.0 / 24, 20.0 / 24));
        painter.drawLine(QPointF(0.5, 11.0 / 24), QPointF(0.5, 17.0 / 24));
        // The dot is filled without an outline, so its radius stays 1.3 / 24 and it keeps clear of
        // the stroke below, whose round cap begins at 10 / 24.
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(QPointF(0.5, 7.5 / 24), 1.3 / 24, 1.3 / 24);
    });
}

QIcon minimiseIcon(QColor colour) {
    return symbolIcon(colour, [](QPainter& painter, QIcon::State) {
        painter.drawLine(QPointF(5.0 / 24, 0.5), QPointF(19.0 / 24, 0.5));
    });
}

QIcon closeIcon(QColor colour) {
    return symbolIcon(colour, [](QPainter& painter, QIcon::State) {
        painter.drawLine(QPointF(5.0 / 24, 5.0 / 24), QPointF(19.0 / 24, 19.0 / 24));
        painter.drawLine(QPointF(19.0 / 24, 5.0 / 24), QPointF(5.0 / 24, 19.0 / 24));
    });
}

QIcon loginStartIcon(QColor colour, QColor onMark) {
    return symbolIcon(colour, [colour, onMark](QPainter& painter, QIcon::State state) {
        // The power symbol: a ring open at the top, and a stroke through the opening.
        painter.drawArc(QRectF(4.0 / 24, 4.5 / 24, 16.0 / 24, 16.0 / 24), 125 * 16, 290 * 16);
        // Arc angles are sixteenths of a degree, counter-clockwise from three o'clock: 290 degrees
        // from 125 end at 55, leaving a 70 degree gap centred on the top for this stroke.
        painter.drawLine(QPointF(0.5, 2.5 / 24), QPointF(0.5, 11.0 / 24));
        // Drawn last so that the dot covers the ring. With half its outline it reaches 18.5 + 4.5
        // + 0.75 = 23.75 of 24, just inside the square.
        if (state == QIcon::On) {
            QPen outline(colour);
            outline.setWidthF(1.5 / 24);
            painter.setPen(outline);
            painter.setBrush(onMark);
            painter.drawEllipse(QPointF(18.5 / 24, 18.5 / 24), 4.5 / 24, 4.5 / 24);
        }
    });
}

QString symbolButtonLooks() {
    return QStringLiteral(
        "QToolButton { border: none; border-radius: 4px; background: transparent; }"
        "QToolButton:hover { background: rgba(255, 255, 255, 38); }"
        "QToolButton:pressed { background: rgba(255, 255, 255, 77); }");
}

}  // namespace zelvar::gui
