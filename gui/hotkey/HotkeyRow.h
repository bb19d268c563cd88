#pragma once

#include <QWidget>

namespace zelvar::gui {

class HotkeyRecorderField;
class TargetHandle;

// The hotkey row: its caption followed by ": ", then the recorder field, which `handle` points at.
class HotkeyRow : public QWidget {
    Q_OBJECT
public:
    HotkeyRow(const QString& caption, TargetHandle& handle, QWidget* parent = nullptr);

    HotkeyRecorderField* display() const { return display_; }

private:
    HotkeyRecorderField* display_;
};

}  // namespace zelvar::gui
