/*
 * The window's title, fixed size and fully transparent background colour, kept together for
 * start-up and theme.
 */
#pragma once

#include <QColor>
#include <QSize>
#include <QString>

namespace zelvar::gui {

inline const QString kWindowTitle = QStringLiteral("Zelvar(ß) Hotkey Program");
inline constexpr QSize kWindowSize{400, 200};
inline const QColor kWindowBackground = QColor::fromRgba(0x00000000);

}  // namespace zelvar::gui
