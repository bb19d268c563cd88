#pragma once

#include <QColor>
#include <QIcon>

namespace zelvar::gui {

// The title bar's symbols, drawn as lines so that they stay sharp at every size.
QIcon infoIcon(QColor colour);
QIcon minimiseIcon(QColor colour);
QIcon closeIcon(QColor colour);
// A switch's symbol: its on state carries a dot in `onMark`.
QIcon loginStartIcon(QColor colour, QColor onMark);

// Hover and press looks for such a symbol's button on a coloured bar that keep the white symbol
// readable: a translucent white wash under it, gone when the pointer leaves.
QString symbolButtonLooks();

}  // namespace zelvar::gui
