/*
 * Lays out a bold white caption and the recorder field side by side, and points the caller's
 * handle at the field alone, so that a lookup through it leaves out the caption and margins.
 */
#include "hotkey/CurrentHotKey.h"

#include <QHBoxLayout>
#include <QLabel>

#include "hotkey/HotKeyDisplay.h"
#include "common/TargetHandle.h"

namespace zelvar::gui {

CurrentHotKey::CurrentHotKey(const QString& caption, TargetHandle& handle, QWidget* parent)
    : QWidget(parent), display_(new HotKeyDisplay(this)) {
    setObjectName(QStringLiteral("currentHotKey"));
    auto* label = new QLabel(caption + QStringLiteral(": "), this);
    label->setObjectName(QStringLiteral("currentHotKeyCaption"));
    QFont captionFont = label->font();
    captionFont.setPixelSize(18);
    captionFont.setWeight(QFont::Bold);
    label->setFont(captionFont);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, QColor::fromRgba(0xFFFFFFFF));
    label->setPalette(colours);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(0);
    row->addWidget(label, 0, Qt::AlignVCenter);
    row->addWidget(display_, 0, Qt::AlignVCenter);
    // The handle holds a QPointer, so it does not keep the field alive and reads as empty once
    // this row has deleted it.
    handle.attach(display_);
}

}  // namespace zelvar::gui
