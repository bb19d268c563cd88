/*
 * Builds and paints a dark bar of fixed height with a message and a close button. A click on the
 * button is only passed on as closeRequested, so whoever shows the bar has to act on it. The label
 * holds the sole copy of the text, which message() reads back.
 */
#include "SnackBarNotice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

#include "TitleBarIcons.h"

namespace zelvar::gui {

namespace {
const QColor kBackground = QColor::fromRgba(0xFF323232);
const QColor kTextColour = QColor::fromRgba(0xFFF5F5F5);
}  // namespace

SnackBarNotice::SnackBarNotice(const QString& message, QWidget* parent)
    : QWidget(parent), text_(new QLabel(message, this)) {
    setObjectName(QStringLiteral("snackBarNotice"));
    setFixedHeight(kHeight);

    text_->setObjectName(QStringLiteral("noticeText"));
    QFont textFont = text_->font();
    textFont.setPixelSize(14);
    text_->setFont(textFont);
    QPalette colours = text_->palette();
    colours.setColor(QPalette::WindowText, kTextColour);
    text_->setPalette(colours);

    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("noticeCloseButton"));
    close->setIcon(closeIcon(kTextColour));
    close->setIconSize(QSize(20, 20));
    close->setFixedSize(36, 36);
    close->setAutoRaise(true);
    // Keeps the keyboard focus where the user had it when the button is clicked.
    close->setFocusPolicy(Qt::NoFocus);
    connect(close, &QToolButton::clicked, this, &SnackBarNotice::closeRequested);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 6, 0);
    // The stretch of 1 gives the label all spare width, which holds the button at the far end.
    row->addWidget(text_, 1, Qt::AlignVCenter);
    row->addWidget(close, 0, Qt::AlignVCenter);
}

QString SnackBarNotice::message() const {
    return text_->text();
}

void SnackBarNotice::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kBackground);
}

}  // namespace zelvar::gui
