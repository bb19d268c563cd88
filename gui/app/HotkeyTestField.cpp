/*
 * Draws an outlined text field around a frameless QLineEdit that does the editing. Whether the
 * line edit has focus or text decides where the label goes, and its focus decides the outline's
 * colour, so changes to either schedule a repaint of this outer widget. The paint code then works
 * out the whole look afresh from the line edit's present state, with no separate state to keep in
 * step.
 */
#include "app/HotkeyTestField.h"

#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

#include "app/TextCursorStyle.h"
#include "common/Theme.h"

namespace zelvar::gui {

namespace {
const QString kLabel = QStringLiteral("Test the hotkey here.");
constexpr qreal kCornerRadius = 4;
constexpr int kSidePadding = 12;
constexpr int kTextPixelSize = 16;
constexpr int kRaisedLabelPixelSize = 12;
constexpr int kLabelGapPadding = 4;

QFont labelFont(const QFont& base, bool raised) {
    QFont font = base;
    font.setPixelSize(raised ? kRaisedLabelPixelSize : kTextPixelSize);
    return font;
}
}  // namespace

HotkeyTestField::HotkeyTestField(QWidget* parent)
    : QWidget(parent), lineEdit_(new QLineEdit(this)) {
    setObjectName(QStringLiteral("hotkeyTestField"));
    setFixedSize(kWidth, kHeight);
    // Focus given to the outer widget, by code or by Tab, lands in the line edit.
    setFocusProxy(lineEdit_);
    setCursor(Qt::IBeamCursor);

    lineEdit_->setObjectName(QStringLiteral("testField"));
    // The label is drawn by the field around it: screen readers get it as the name.
    lineEdit_->setAccessibleName(kLabel);
    lineEdit_->setFrame(false);
    lineEdit_->setAttribute(Qt::WA_MacShowFocusRect, false);
    auto* cursorStyle = new TextCursorStyle(2);
    // QWidget::setStyle does not take ownership, so the line edit is made the style's parent and
    // deletes it.
    cursorStyle->setParent(lineEdit_);
    lineEdit_->setStyle(cursorStyle);
    QFont textFont = lineEdit_->font();
    textFont.setPixelSize(kTextPixelSize);
    lineEdit_->setFont(textFont);
    QPalette colours = lineEdit_->palette();
    // The transparent base lets the label at rest, painted by the widget underneath, show through
    // the line edit.
    colours.setColor(QPalette::Base, Qt::transparent);
    colours.setColor(QPalette::Text, theme::kText);
    lineEdit_->setPalette(colours);
    lineEdit_->installEventFilter(this);
    // Text set by code while the field is unfocused moves the label too, without any focus event.
    connect(lineEdit_, &QLineEdit::textChanged, this, [this] { update(); });
}

bool HotkeyTestField::isLabelRaised() const {
    return lineEdit_->hasFocus() || !lineEdit_->text().isEmpty();
}

void HotkeyTestField::resizeEvent(QResizeEvent*) {
    // The text sits a little below the middle, leaving room for the raised label above it.
    const int lineHeight = lineEdit_->sizeHint().height();
    const QRect outline = outlineRect();
    lineEdit_->setGeometry(kSidePadding, outline.top() + (outline.height() - lineHeight) / 2 + 2,
                           width() - 2 * kSidePadding, lineHeight);
}

void HotkeyTestField::mousePressEvent(QMouseEvent*) {
    // Reached by presses beside the line edit, such as on the padding or the outline.
    lineEdit_->setFocus();
}

bool HotkeyTestField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lineEdit_ &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // A focus change repaints the line edit, not this widget, whose label and outline colour
        // depend on it.
        update();
    }
    return QWidget::eventFilter(watched, event);
}

void HotkeyTestField::paintEvent(QPaintEvent*) {
    const bool raised = isLabelRaised();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const QFont font = labelFont(this->font(), raised);
    const QFontMetricsF metrics(font);
    const qreal labelWidth = metrics.horizontalAdvance(kLabel);
    // The outline's middle runs half a pixel inside the widget so that its 1 px line is crisp.
    const QRectF outline = QRectF(outlineRect()).adjusted(0.5, 0.5, -0.5, -0.5);

    QPainterPath path;
    path.addRoundedRect(outline, kCornerRadius, kCornerRadius);
    if (raised) {
        // Cut the label's gap out of the top edge.
        QPainterPath visible;
        // Clipping to the widget minus the gap leaves the rounded path whole and merely hides a
        // piece of it. The gap starts at x = 12 - 4 = 8 and spans y = 6.5 to 10.5 around the line
        // at 8.5.
        visible.addRect(QRectF(rect()));
        QPainterPath gap;
        gap.addRect(QRectF(kSidePadding - kLabelGapPadding, outline.top() - 2,
                           labelWidth + 2 * kLabelGapPadding, 4));
        painter.setClipPath(visible.subtracted(gap));
    }
    painter.setPen(QPen(lineEdit_->hasFocus() ? theme::kTitleBar : theme::kIdleOutline, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.setClipping(false);

    painter.setFont(font);
    painter.setPen(theme::kQuietText);
    if (raised) {
        // Centres the letters on the outline: with ascent 11 and descent 3 the baseline is 8.5 + 4
        // = 12.5, so the text spans 1.5 to 15.5.
        const qreal baseline = outline.top() + (metrics.ascent() - metrics.descent()) / 2;
        painter.drawText(QPointF(kSidePadding, baseline), kLabel);
    } else {
        const QRect text = lineEdit_->geometry();
        const qreal baseline =
            text.top() + (text.height() + metrics.ascent() - metrics.descent()) / 2;
        painter.drawText(QPointF(kSidePadding + 2, baseline), kLabel);
    }
}

}  // namespace zelvar::gui
