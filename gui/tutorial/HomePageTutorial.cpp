/*
 * Builds the steps in the order in which they are shown. Each step keeps the address of its
 * handle, not a copy, so the three handles must outlive the returned list and any copy made of it.
 */
#include "tutorial/HomePageTutorial.h"
#include "common/Theme.h"

namespace zelvar::gui {

namespace {
// Only the run button's cut-out is drawn with this radius; a plain Rectangle ignores it.
constexpr qreal kCornerRadius = 15;
}  // namespace

std::vector<TutorialStep> homePageTutorial(const TargetHandle& hotkeyFieldTarget,
                                           const TargetHandle& runButtonTarget,
                                           const TargetHandle& testFieldTarget) {
    return {
        TutorialStep{&hotkeyFieldTarget, QStringLiteral("Click this field to set a new hotkey."),
                     theme::kTutorialDimming, kCornerRadius, HighlightShape::Rectangle},
        TutorialStep{&runButtonTarget,
                     QStringLiteral("This button to starts/stops the hotkey listener."),
                     theme::kTutorialDimming, kCornerRadius, HighlightShape::RoundedRectangle},
        TutorialStep{&testFieldTarget, QStringLiteral("Feel free to test the hotkey here."),
                     theme::kTutorialDimming, kCornerRadius, HighlightShape::Rectangle},
    };
}

}  // namespace zelvar::gui
