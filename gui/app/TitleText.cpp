/*
 * Sets the caption's font and colour once, at construction, through WindowText, the palette role a
 * QLabel normally draws its text with.
 */
#include "app/TitleText.h"

namespace zelvar::gui {

TitleText::TitleText(const QString& caption, QWidget* parent) : QLabel(caption, parent) {
    setObjectName(QStringLiteral("titleText"));
    QFont captionFont = font();
    captionFont.setPixelSize(17);
    captionFont.setWeight(QFont::Bold);
    setFont(captionFont);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, QColor::fromRgba(0xFFFFFFFF));
    setPalette(colours);
}

}  // namespace zelvar::gui
