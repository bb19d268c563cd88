#pragma once

#include <string>

#include "KeyboardLayer.h"
#include "LayerModule.h"

namespace zelvar::listener {

// A keyboard layer that lives in a module of its own (quorvel-<name>.so, in the folder the build
// names beside the program's), loaded when it is made. Throws ListenerFailure when the module
// cannot be loaded or the layer cannot be made, and passes on what the layer's calls throw.
class LoadedKeyboardLayer : public KeyboardLayer {
public:
    LoadedKeyboardLayer(const std::string& name, const LayerSetting& setting);
    ~LoadedKeyboardLayer() override;
    LoadedKeyboardLayer(const LoadedKeyboardLayer&) = delete;
    LoadedKeyboardLayer& operator=(const LoadedKeyboardLayer&) = delete;

    // Where the module of the layer `name` is.
    static std::string modulePath(const std::string& name);

    void takeHotkey(const std::string& hotkey) override;
    void confirmTakeover() override;
    KeyboardWake waitForHotkey() override;
    void typeText(std::u32string_view text) override;

private:
    const LayerModuleCalls* calls_ = nullptr;
    void* layer_ = nullptr;
};

}  // namespace zelvar::listener
