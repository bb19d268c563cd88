/*
 * Builds the table of plain function pointers through which a host drives a keyboard layer it
 * knows only as a void pointer. Each entry casts the pointer back to the layer's type, and those
 * that take an outcome run under intoOutcome(), so a failure crosses the module's border as data.
 */
#pragma once

#include <exception>
#include <memory>

#include "LayerModule.h"
#include "ListenerFailure.h"

namespace zelvar::listener {

// Runs `call`, turning what it throws into `outcome`: nothing thrown leaves a module.
template <typename Call>
void intoOutcome(LayerOutcome& outcome, Call call) noexcept {
    // ListenerFailure comes first to keep its own exit code. The outcome is written only on a
    // throw and stays untouched on success.
    try {
        call();
    } catch (const ListenerFailure& failure) {
        outcome = {true, failure.code(), failure.what()};
    } catch (const std::exception& failure) {
        outcome = {true, kInternalFailure, failure.what()};
    } catch (...) {
        outcome = {true, kInternalFailure, "an unknown failure"};
    }
}

// The calls of a module whose layer is a `Layer` that `makeLayer` makes.
template <typename Layer, std::unique_ptr<Layer> (*makeLayer)(const LayerSetting&)>
const LayerModuleCalls* layerModuleCalls() {
    // Static, so the returned pointer outlives the call. The entries are positional and must keep
    // LayerModuleCalls' order.
    static const LayerModuleCalls calls{
        kLayerModuleVersion,
        [](const LayerSetting& setting, LayerOutcome& outcome) -> void* {
            Layer* layer = nullptr;
            // Ownership passes to the host, which returns it through the delete entry; a throw
            // leaves null.
            intoOutcome(outcome, [&] { layer = makeLayer(setting).release(); });
            return layer;
        },
        [](void* layer) { delete static_cast<Layer*>(layer); },
        [](void* layer, const std::string& hotkey, LayerOutcome& outcome) {
            intoOutcome(outcome, [&] { static_cast<Layer*>(layer)->takeHotkey(hotkey); });
        },
        [](void* layer, LayerOutcome& outcome) {
            intoOutcome(outcome, [&] { static_cast<Layer*>(layer)->confirmTakeover(); });
        },
        [](void* layer, KeyboardWake& wake, LayerOutcome& outcome) {
            intoOutcome(outcome, [&] { wake = static_cast<Layer*>(layer)->waitForHotkey(); });
        },
        [](void* layer, std::u32string_view text, LayerOutcome& outcome) {
            intoOutcome(outcome, [&] { static_cast<Layer*>(layer)->typeText(text); });
        },
    };
    return &calls;
}

}  // namespace zelvar::listener
