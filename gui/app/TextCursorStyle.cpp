/*
 * Answers the style query for the text cursor's width with the chosen number and passes other
 * metrics on to the underlying style.
 */
#include "app/TextCursorStyle.h"

namespace zelvar::gui {

TextCursorStyle::TextCursorStyle(int cursorWidth) : cursorWidth_(cursorWidth) {}

int TextCursorStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                 const QWidget* widget) const {
    if (metric == PM_TextCursorWidth) {
        return cursorWidth_;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

}  // namespace zelvar::gui
