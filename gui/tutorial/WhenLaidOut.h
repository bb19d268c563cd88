#pragma once

#include <QSize>
#include <functional>

class QWidget;

namespace zelvar::gui {

// Calls `action` once `page` is shown and laid out at `finalSize` in its window, from the event
// loop. The tutorial measures where the controls are: before that moment they are not there yet.
void whenLaidOut(QWidget* page, QSize finalSize, std::function<void()> action);

}  // namespace zelvar::gui
