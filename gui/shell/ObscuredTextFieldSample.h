#pragma once

#include <QWidget>

class QLineEdit;

namespace zelvar::gui {

// A free text field to try the hotkey in: an outlined single line whose label rests inside the
// field while it is empty and unfocused, and sits in a gap of the outline otherwise.
class ObscuredTextFieldSample : public QWidget {
    Q_OBJECT
public:
    explicit ObscuredTextFieldSample(QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return lineEdit_; }
    bool isLabelRaised() const;

    static inline constexpr int kWidth = 250;
    static inline constexpr int kHeight = 56;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* lineEdit_;
};

}  // namespace zelvar::gui
