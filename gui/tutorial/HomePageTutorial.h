#pragma once

#include <vector>

#include "tutorial/TutorialStep.h"

namespace zelvar::gui {

class TargetHandle;

// The three steps of the tutorial: the hotkey field, the start/stop button, the test field.
std::vector<TutorialStep> homePageTutorial(const TargetHandle& hotkeyFieldTarget,
                                           const TargetHandle& runButtonTarget,
                                           const TargetHandle& testFieldTarget);

}  // namespace zelvar::gui
