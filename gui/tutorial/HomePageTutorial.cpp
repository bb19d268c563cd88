#include "tutorial/HomePageTutorial.h"

namespace zelvar::gui {

namespace {
const QColor kDimColor = QColor::fromRgba(0x99000000);
constexpr qreal kCornerRadius = 15;
}  // namespace

std::vector<TutorialStep> homePageTutorial(const TargetHandle& hotkeyFieldTarget,
                                           const TargetHandle& runButtonTarget,
                                           const TargetHandle& testFieldTarget) {
    return {
        TutorialStep{&hotkeyFieldTarget, QStringLiteral("Click this field to set a new hotkey."),
                     kDimColor, kCornerRadius, HighlightShape::Rectangle},
        TutorialStep{&runButtonTarget,
                     QStringLiteral("This button to starts/stops the hotkey listener."), kDimColor,
                     kCornerRadius, HighlightShape::RoundedRectangle},
        TutorialStep{&testFieldTarget, QStringLiteral("Feel free to test the hotkey here."),
                     kDimColor, kCornerRadius, HighlightShape::Rectangle},
    };
}

}  // namespace zelvar::gui
