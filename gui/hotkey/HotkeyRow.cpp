/*
 * Builds the row that shows a hotkey: a bold caption and a HotkeyRecorderField side by side, both
 * owned by the row through Qt's parent link.
 */
#include "hotkey/HotkeyRow.h"

#include <QHBoxLayout>
#include <QLabel>

#include "common/TargetHandle.h"
#include "common/Theme.h"
#include "hotkey/HotkeyRecorderField.h"

namespace zelvar::gui {

HotkeyRow::HotkeyRow(const QString& caption, TargetHandle& handle, QWidget* parent)
    : QWidget(parent), display_(new HotkeyRecorderField(this)) {
    setObjectName(QStringLiteral("hotkeyRow"));
    auto* label = new QLabel(caption + QStringLiteral(": "), this);
    label->setObjectName(QStringLiteral("hotkeyCaption"));
    QFont captionFont = label->font();
    captionFont.setPixelSize(18);
    captionFont.setWeight(QFont::Bold);
    label->setFont(captionFont);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, theme::kText);
    label->setPalette(colours);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    // The gap between caption and field comes from the ": " at the end of the label's text, so the
    // layout adds none.
    row->setSpacing(0);
    row->addWidget(label, 0, Qt::AlignVCenter);
    row->addWidget(display_, 0, Qt::AlignVCenter);
    handle.attach(display_);
}

}  // namespace zelvar::gui
