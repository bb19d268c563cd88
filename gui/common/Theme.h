#pragma once

#include <QColor>

// The program's colours, named by their part in the design.
namespace zelvar::gui::theme {

inline const QColor kPrimary = QColor::fromRgba(0xFF2196F3);      // blue: hover, buttons
inline const QColor kPrimaryTint = QColor::fromRgba(0x1A2196F3);  // the hovered field's fill
inline const QColor kTitleBar = QColor::fromRgba(0xFF3082C5);     // also a focused outline
inline const QColor kPageBackground = QColor::fromRgba(0xFF222222);
inline const QColor kText = QColor::fromRgba(0xFFFFFFFF);       // text and symbols
inline const QColor kQuietText = QColor::fromRgba(0xFF9E9E9E);  // labels, idle borders
inline const QColor kIdleOutline = QColor::fromRgba(0xFF858585);
inline const QColor kRecording = QColor::fromRgba(0xFFF44336);  // red: recording, stop
inline const QColor kStart = QColor::fromRgba(0xFF4CAF50);      // green: start
inline const QColor kNoticeBackground = QColor::fromRgba(0xFF323232);
inline const QColor kNoticeText = QColor::fromRgba(0xFFF5F5F5);
inline const QColor kTutorialDimming = QColor::fromRgba(0x99000000);
inline const QColor kTutorialTextBox = QColor::fromRgba(0x8A000000);

}  // namespace zelvar::gui::theme
