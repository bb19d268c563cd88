/*
 * Paints the icon centred in a fixed square, keeping a copy scaled to device pixels so that
 * repaints at the same pixel ratio need no new scaling.
 */
#include "app/ImageWidget.h"

#include <QPainter>

namespace zelvar::gui {

ImageWidget::ImageWidget(QWidget* parent)
    : QWidget(parent), icon_(QStringLiteral(":/images/iconNoBG.png")) {
    setObjectName(QStringLiteral("imageWidget"));
    setFixedSize(kSide, kSide);
}

void ImageWidget::paintEvent(QPaintEvent*) {
    // An icon that could not be loaded leaves the widget blank.
    if (icon_.isNull()) {
        return;
    }
    // Scaled with bilinear filtering once for each pixel ratio the window is shown at.
    const qreal ratio = devicePixelRatioF();
    if (scaled_.isNull() || scaledRatio_ != ratio) {
        scaled_ = icon_.scaled(size() * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        scaledRatio_ = ratio;
    }
    // Back to logical pixels: a 100 × 50 image at ratio 2 scales to 50 × 25 and is drawn 25 ×
    // 12.5, starting 6.25 down.
    const QSizeF drawn = QSizeF(scaled_.size()) / ratio;
    const QPointF corner((width() - drawn.width()) / 2, (height() - drawn.height()) / 2);
    QPainter painter(this);
    painter.drawPixmap(QRectF(corner, drawn), scaled_, QRectF(scaled_.rect()));
}

}  // namespace zelvar::gui
