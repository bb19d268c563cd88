#pragma once

#include <QWidget>

class QLabel;

namespace zelvar::gui {

// One notice bar: its message and a close icon at its end.
class SnackBarNotice : public QWidget {
    Q_OBJECT
public:
    explicit SnackBarNotice(const QString& message, QWidget* parent = nullptr);

    QString message() const;

    // Its height across `width`: one line's bar, taller when the text wraps onto more lines.
    int heightAcross(int width) const;

    static inline constexpr int kHeight = 48;

signals:
    void closeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* text_;
};

}  // namespace zelvar::gui
