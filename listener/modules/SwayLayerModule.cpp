#include <cstdlib>

#include "LayerModuleExport.h"
#include "SwayKeyboardLayer.h"

namespace {

using namespace zelvar::listener;

// sway names its IPC socket to the programs of its session.
std::unique_ptr<SwayKeyboardLayer> makeSwayLayer(const LayerSetting& setting) {
    const char* socket = std::getenv("SWAYSOCK");
    return std::make_unique<SwayKeyboardLayer>(socket != nullptr ? socket : "",
                                               setting.typedCharacters);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const LayerModuleCalls*
zelvar_layer_module_calls() {
    return layerModuleCalls<SwayKeyboardLayer, makeSwayLayer>();
}
