/*
 * Builds one notice as a row of wrapping text and a close button, and works out how tall it must
 * be for a given width. The button only reports the wish to close through a signal; removing the
 * notice is left to whoever listens.
 */
#include "common/SnackBarNotice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <algorithm>

#include "common/Theme.h"
#include "common/TitleBarIcons.h"

namespace zelvar::gui {

namespace {
constexpr int kTextLeft = 16;
constexpr int kCloseRight = 6;
constexpr int kCloseSide = 36;
constexpr int kTextMargin = 8;  // above and below a text of several lines
}  // namespace

SnackBarNotice::SnackBarNotice(const QString& message, QWidget* parent)
    : QWidget(parent), text_(new QLabel(message, this)) {
    setObjectName(QStringLiteral("snackBarNotice"));
    text_->setObjectName(QStringLiteral("noticeText"));
    text_->setWordWrap(true);
    QFont textFont = text_->font();
    textFont.setPixelSize(14);
    text_->setFont(textFont);
    QPalette colours = text_->palette();
    colours.setColor(QPalette::WindowText, theme::kNoticeText);
    text_->setPalette(colours);

    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("noticeCloseButton"));
    close->setIcon(closeIcon(theme::kNoticeText));
    close->setIconSize(QSize(20, 20));
    close->setFixedSize(kCloseSide, kCloseSide);
    close->setAutoRaise(true);
    close->setStyleSheet(symbolButtonLooks());
    // Closing a notice must not take the keyboard focus from the control in use.
    close->setFocusPolicy(Qt::NoFocus);
    connect(close, &QToolButton::clicked, this, &SnackBarNotice::closeRequested);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kTextLeft, 0, kCloseRight, 0);
    row->addWidget(text_, 1, Qt::AlignVCenter);
    row->addWidget(close, 0, Qt::AlignVCenter);
}

QString SnackBarNotice::message() const {
    return text_->text();
}

int SnackBarNotice::heightAcross(int width) const {
    // Takes off what the row's layout uses beside the text, so it has to change with the margins
    // set in the constructor. A text 34 high gives 34 + 16 = 50; one 17 high gives 33 and stays at
    // 48.
    const int textWidth = width - kTextLeft - kCloseRight - kCloseSide - layout()->spacing();
    return std::max(kHeight, text_->heightForWidth(textWidth) + 2 * kTextMargin);
}

void SnackBarNotice::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), theme::kNoticeBackground);
}

}  // namespace zelvar::gui
