#pragma once

class QWidget;

namespace zelvar::gui {

// While a recording lasts, every key the user presses goes to the recorder, a running listener's
// hotkey included, and the listener types nothing. Each system has its own file.
class KeyboardCapture {
public:
    static void begin(QWidget* recorder);
    static void end(QWidget* recorder);
};

}  // namespace zelvar::gui
