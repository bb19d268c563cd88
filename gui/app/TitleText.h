#pragma once

#include <QLabel>

namespace zelvar::gui {

// The caption in the title bar: white, bold, 17 px.
class TitleText : public QLabel {
    Q_OBJECT
public:
    explicit TitleText(const QString& caption, QWidget* parent = nullptr);
};

}  // namespace zelvar::gui
