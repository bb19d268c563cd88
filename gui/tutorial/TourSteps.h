#pragma once

#include <vector>

#include "tutorial/TutorialStep.h"

namespace zelvar::gui {

class TargetHandle;

// The three steps of the tour: the hotkey field, the start/stop button, the test field.
void initItems(std::vector<TutorialStep>& items, const TargetHandle& hotkeyDisplayKey,
               const TargetHandle& runButtonKey, const TargetHandle& testFieldKey);

}  // namespace zelvar::gui
