#pragma once

#include <memory>
#include <string>

#include "KeyboardLayer.h"
#include "ReportLines.h"

namespace zelvar::listener {

// The build picks the one implementation for its platform. `typedCharacters` are made ready to
// type before the first press; `diagnostics` gets a line when a keyboard change arms the hotkey
// again, and `reports` a line when one leaves the hotkey without its keys.
std::unique_ptr<KeyboardLayer> makePlatformKeyboard(std::u32string typedCharacters,
                                                    ReportLines& diagnostics, ReportLines& reports);

}  // namespace zelvar::listener
