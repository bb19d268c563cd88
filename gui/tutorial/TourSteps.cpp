/*
 * Appends the steps to the caller's list without clearing it, so a second call on the same list
 * leaves six. Each step points at its handle, which must therefore outlive the list.
 */
#include "tutorial/TourSteps.h"

namespace zelvar::gui {

namespace {
// Black at 60% opacity: the alpha byte 0x99 is 153, and 153 / 255 = 0.6.
const QColor kDimColor = QColor::fromRgba(0x99000000);
constexpr qreal kCornerRadius = 15;
}  // namespace

void initItems(std::vector<TutorialStep>& items, const TargetHandle& hotkeyDisplayKey,
               const TargetHandle& runButtonKey, const TargetHandle& testFieldKey) {
    items.push_back(TutorialStep{&hotkeyDisplayKey,
                                 QStringLiteral("Click this field to set a new hotkey."), kDimColor,
                                 kCornerRadius, HighlightShape::Rectangle});
    items.push_back(TutorialStep{&runButtonKey,
                                 QStringLiteral("This button to starts/stops the hotkey listener."),
                                 kDimColor, kCornerRadius, HighlightShape::RoundedRectangle});
    items.push_back(TutorialStep{&testFieldKey,
                                 QStringLiteral("Feel free to test the hotkey here."), kDimColor,
                                 kCornerRadius, HighlightShape::Rectangle});
}

}  // namespace zelvar::gui
