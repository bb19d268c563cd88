#pragma once

#include <QWidget>

class QLineEdit;

namespace zelvar::gui {

// A free text field to try the hotkey in: an outlined single line whose label rests inside the
// field while it is empty and unfocused, and sits in a gap of the outline otherwise.
class HotkeyTestField : public QWidget {
    Q_OBJECT
public:
    explicit HotkeyTestField(QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return lineEdit_; }
    bool isLabelRaised() const;

    static inline constexpr int kWidth = 250;
    // The raised label stands half above the outline, in a band at the top of the widget.
    static inline constexpr int kLabelBand = 8;
    static inline constexpr int kOutlineHeight = 56;
    static inline constexpr int kHeight = kLabelBand + kOutlineHeight;

    // The outline's box within the widget.
    QRect outlineRect() const { return QRect(0, kLabelBand, kWidth, kOutlineHeight); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* lineEdit_;
};

}  // namespace zelvar::gui
