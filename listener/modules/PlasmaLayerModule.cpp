/*
 * Exports the C entry point that hands out the call table for PlasmaKeyboardLayer, which needs
 * only the setting's report lines.
 */
#include "LayerModuleExport.h"
#include "PlasmaKeyboardLayer.h"

namespace {

using namespace zelvar::listener;

std::unique_ptr<PlasmaKeyboardLayer> makePlasmaLayer(const LayerSetting& setting) {
    return std::make_unique<PlasmaKeyboardLayer>(*setting.reports);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const LayerModuleCalls*
zelvar_layer_module_calls() {
    return layerModuleCalls<PlasmaKeyboardLayer, makePlasmaLayer>();
}
