/*
 * Lays out and paints a step's text box and button from the card's current size. placesFor() is
 * the one source of the geometry, and paintEvent() calls it afresh each time, so no layout is
 * stored that a resize could leave stale. Measuring and painting share the same fonts, inset and
 * flags; changing them on one side only would let the text wrap differently from its box.
 */
#include "tutorial/TutorialStepCard.h"
#include "common/Theme.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace zelvar::gui {

namespace {
const QString kNext = QStringLiteral("Next");
constexpr int kTextInset = 8;
constexpr int kButtonSidePadding = 20;
constexpr int kButtonVerticalPadding = 10;
constexpr qreal kButtonRadius = 10;
constexpr int kTextFlags = Qt::AlignCenter | Qt::TextWordWrap;

// Rounds to the nearest pixel: 333 * 0.05 = 16.65 gives 17, where the cast alone would give 16.
int scaled(int length, double factor) {
    return static_cast<int>(std::lround(length * factor));
}
}  // namespace

TutorialStepCard::TutorialStepCard(const QString& text, QWidget* parent)
    : QWidget(parent), text_(text) {
    setObjectName(QStringLiteral("tutorialStepCard"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QFont TutorialStepCard::textFont() const {
    QFont font = this->font();
    font.setPixelSize(14);
    return font;
}

QFont TutorialStepCard::buttonFont() const {
    QFont font = this->font();
    font.setPixelSize(14);
    font.setWeight(QFont::Medium);
    return font;
}

// For a width of 400 and a height of 600, the row starts at y = 30, the text box spans x = 20 to
// 300, and the button starts at 20 + 280 + 16 = 316.
TutorialStepCard::Places TutorialStepCard::placesFor(QSize size) const {
    const int width = size.width();
    const int height = size.height();
    const int rowTop = scaled(height, 0.05);

    const int textBoxLeft = scaled(width, 0.05);
    const int textBoxWidth = scaled(width, 0.7);
    const QFontMetrics textMetrics(textFont());
    // The 10000 is only room for the wrapped text to grow in. Centring shifts the measured
    // rectangle within that room, so its height is the only part of use.
    const int textHeight =
        textMetrics
            .boundingRect(QRect(0, 0, textBoxWidth - 2 * kTextInset, 10000), kTextFlags, text_)
            .height();
    const QSize textBox(textBoxWidth, textHeight + 2 * kTextInset);

    const QFontMetrics buttonMetrics(buttonFont());
    const QSize button(buttonMetrics.horizontalAdvance(kNext) + 2 * kButtonSidePadding,
                       buttonMetrics.height() + 2 * kButtonVerticalPadding);
    const int buttonLeft = textBoxLeft + textBoxWidth + scaled(width, 0.04);

    // The row's items are centred on one another.
    const int rowHeight = std::max(textBox.height(), button.height());
    // The taller item starts at rowTop and the other moves down by half the difference: heights of
    // 50 and 36 put it 7 lower.
    return Places{QRect(QPoint(textBoxLeft, rowTop + (rowHeight - textBox.height()) / 2), textBox),
                  QRect(QPoint(buttonLeft, rowTop + (rowHeight - button.height()) / 2), button)};
}

void TutorialStepCard::paintEvent(QPaintEvent*) {
    const Places places = placesFor(size());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    painter.fillRect(places.textBox, theme::kTutorialTextBox);
    painter.setPen(theme::kText);
    painter.setFont(textFont());
    painter.drawText(places.textBox.adjusted(kTextInset, kTextInset, -kTextInset, -kTextInset),
                     kTextFlags, text_);

    // Drawn as a disabled button: the same fill, no shadow, no action of its own.
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme::kPrimary);
    painter.drawRoundedRect(QRectF(places.nextButton), kButtonRadius, kButtonRadius);
    painter.setPen(theme::kText);
    painter.setFont(buttonFont());
    painter.drawText(places.nextButton, Qt::AlignCenter, kNext);
}

}  // namespace zelvar::gui
