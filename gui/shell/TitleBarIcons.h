#pragma once

#include <QColor>
#include <QIcon>

namespace zelvar::gui {

// The title bar's symbols, drawn as lines so that they stay sharp at every size.
QIcon infoIcon(QColor colour);
QIcon minimiseIcon(QColor colour);
QIcon closeIcon(QColor colour);

}  // namespace zelvar::gui
