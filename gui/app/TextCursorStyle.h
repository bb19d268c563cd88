#pragma once

#include <QProxyStyle>

namespace zelvar::gui {

// The application's style with a text cursor of a chosen width.
class TextCursorStyle : public QProxyStyle {
    Q_OBJECT
public:
    explicit TextCursorStyle(int cursorWidth);

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;

private:
    int cursorWidth_;
};

}  // namespace zelvar::gui
