/*
 * Declares a fixed-size icon widget that keeps both the loaded image and its scaled copy.
 */
#pragma once

#include <QPixmap>
#include <QWidget>

namespace zelvar::gui {

// The program's icon, drawn 25 × 25.
class ImageWidget : public QWidget {
    Q_OBJECT
public:
    explicit ImageWidget(QWidget* parent = nullptr);

    static inline constexpr int kSide = 25;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap icon_;
    QPixmap scaled_;
    // The pixel ratio scaled_ was made for; 0 until the first scaling.
    qreal scaledRatio_ = 0;
};

}  // namespace zelvar::gui
