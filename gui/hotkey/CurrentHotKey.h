#pragma once

#include <QWidget>

namespace zelvar::gui {

class HotKeyDisplay;
class TargetHandle;

// The hotkey row: its caption followed by ": ", then the recorder field, which `handle` points at.
class CurrentHotKey : public QWidget {
    Q_OBJECT
public:
    CurrentHotKey(const QString& caption, TargetHandle& handle, QWidget* parent = nullptr);

    HotKeyDisplay* display() const { return display_; }

private:
    HotKeyDisplay* display_;
};

}  // namespace zelvar::gui
