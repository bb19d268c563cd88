/*
 * Exports the C entry point that hands out the call table for GnomeKeyboardLayer, built from the
 * setting's typed characters and its report lines.
 */
#include "GnomeKeyboardLayer.h"
#include "LayerModuleExport.h"

namespace {

using namespace zelvar::listener;

std::unique_ptr<GnomeKeyboardLayer> makeGnomeLayer(const LayerSetting& setting) {
    return std::make_unique<GnomeKeyboardLayer>(setting.typedCharacters, *setting.reports);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const LayerModuleCalls*
zelvar_layer_module_calls() {
    return layerModuleCalls<GnomeKeyboardLayer, makeGnomeLayer>();
}
