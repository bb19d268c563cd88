/*
 * Hands each keyboard call on to a layer inside a shared module. The constructor loads the module,
 * checks the version of its table of calls and has it make the layer; the other methods pass that
 * layer's pointer back through the table. A call reports failure by filling a LayerOutcome, which
 * becomes a ListenerFailure on this side.
 */
#include "LoadedKeyboardLayer.h"

#include <dlfcn.h>
#include <unistd.h>

#include <array>

#include "ListenerFailure.h"

namespace zelvar::listener {

namespace {

// Throws what a module's call gave back.
void rethrow(const LayerOutcome& outcome) {
    if (outcome.failed) {
        throw ListenerFailure(outcome.code, outcome.message);
    }
}

std::string programFolder() {
    std::array<char, 4096> path{};
    // readlink adds no terminating zero, so the returned length alone bounds the path.
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (length <= 0) {
        throw ListenerFailure(kInternalFailure, "cannot tell where the program quorvel is");
    }
    const std::string program(path.data(), static_cast<std::size_t>(length));
    // "/opt/bin/quorvel" gives "/opt/bin"; a program in the root gives "", to which modulePath
    // adds the slash.
    return program.substr(0, program.rfind('/'));
}

}  // namespace

std::string LoadedKeyboardLayer::modulePath(const std::string& name) {
    return programFolder() + "/" + ZELVAR_LAYER_MODULE_DIR + "/quorvel-" + name + ".so";
}

LoadedKeyboardLayer::LoadedKeyboardLayer(const std::string& name, const LayerSetting& setting) {
    const std::string path = modulePath(name);
    // Never unloaded: its runtime's own clean-up runs as the program ends.
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        throw ListenerFailure(kInternalFailure,
                              "cannot load the " + name + " layer: " + ::dlerror());
    }
    const auto entry = reinterpret_cast<LayerModuleEntry>(::dlsym(module, kLayerModuleEntry));
    calls_ = entry != nullptr ? entry() : nullptr;
    // A missing entry symbol leaves calls_ null too, so null is tested before version is read.
    if (calls_ == nullptr || calls_->version != kLayerModuleVersion) {
        throw ListenerFailure(kInternalFailure, path + " is not a layer of this build of quorvel");
    }
    LayerOutcome outcome;
    layer_ = calls_->make(setting, outcome);
    // When this throws, the destructor does not run, so unmake is not called after a failed make.
    rethrow(outcome);
}

LoadedKeyboardLayer::~LoadedKeyboardLayer() {
    if (layer_ != nullptr) {
        calls_->unmake(layer_);
    }
}

void LoadedKeyboardLayer::takeHotkey(const std::string& hotkey) {
    LayerOutcome outcome;
    calls_->takeHotkey(layer_, hotkey, outcome);
    rethrow(outcome);
}

void LoadedKeyboardLayer::confirmTakeover() {
    LayerOutcome outcome;
    calls_->confirmTakeover(layer_, outcome);
    rethrow(outcome);
}

KeyboardWake LoadedKeyboardLayer::waitForHotkey() {
    LayerOutcome outcome;
    KeyboardWake wake;
    calls_->waitForHotkey(layer_, wake, outcome);
    // Checked before wake is returned, so a failed wait gives no wake to act on.
    rethrow(outcome);
    return wake;
}

void LoadedKeyboardLayer::typeText(std::u32string_view text) {
    LayerOutcome outcome;
    calls_->typeText(layer_, text, outcome);
    rethrow(outcome);
}

}  // namespace zelvar::listener
