#pragma once

#include <string>
#include <string_view>

#include "ExitCode.h"
#include "KeyboardLayer.h"
#include "ReportLines.h"

namespace zelvar::listener {

// The way between the listener and a keyboard layer built as a module of its own, which the
// listener loads only in the session that needs it: the libraries of the other desktops' layers
// are then never loaded. A module carries its own C++ runtime, so no exception crosses: a failure
// comes back as an outcome and is thrown again on the listener's side.

// What a layer is made with.
struct LayerSetting {
    std::u32string typedCharacters;
    ReportLines* diagnostics = nullptr;
    ReportLines* reports = nullptr;
};

// How one call ended.
struct LayerOutcome {
    bool failed = false;
    ExitCode code = kInternalFailure;
    std::string message;
};

// A module's calls, one for each of KeyboardLayer's, on the layer that `make` made.
struct LayerModuleCalls {
    int version;
    void* (*make)(const LayerSetting& setting, LayerOutcome& outcome);
    void (*unmake)(void* layer);
    void (*takeHotkey)(void* layer, const std::string& hotkey, LayerOutcome& outcome);
    void (*confirmTakeover)(void* layer, LayerOutcome& outcome);
    void (*waitForHotkey)(void* layer, KeyboardWake& wake, LayerOutcome& outcome);
    void (*typeText)(void* layer, std::u32string_view text, LayerOutcome& outcome);
};

// Changes with LayerModuleCalls or the records it passes: a module of another build is refused.
inline constexpr int kLayerModuleVersion = 1;

// The one name a module gives the program: a function that returns its calls.
inline constexpr const char* kLayerModuleEntry = "zelvar_layer_module_calls";
using LayerModuleEntry = const LayerModuleCalls* (*)();

}  // namespace zelvar::listener
