#include "GnomeKeyboardLayer.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "BusWait.h"
#include "CurrentProcess.h"
#include "DesktopSession.h"
#include "GnomeAccelerators.h"
#include "GnomeExtensionDiagnosis.h"
#include "HotkeyCombination.h"
#include "ListenerFailure.h"
#include "ListenerRemarks.h"
#include "Utf8.h"

namespace zelvar::listener {
GnomeKeyboardLayer::GnomeKeyboardLayer(std::u32string typedCharacters, ReportLines& reports)
    : typedCharacters_(std::move(typedCharacters)),
      reports_(reports),
      processId_(currentProcessIdText()) {}

GnomeKeyboardLayer::~GnomeKeyboardLayer() {
    release();
}

void GnomeKeyboardLayer::takeHotkey(const std::string& hotkey) {
    accelerators_ = gnomeAccelerators(parseHotkeyCombination(hotkey), hotkey);
    handover_ = std::make_unique<ListenerHandover>(processId_, accelerators_.front());
    // From here on a polite end lets go of what we bind.
    endSignals_ = std::make_unique<EndSignals>();
    bus_ = std::make_unique<GnomeShellBus>();
    // Told before the binding becomes ours: an older listener watches us from then on, and binds
    // its keys again should we end before we listen, however we end.
    try {
        tell(HandoverMessage::Kind::Take);
    } catch (const ListenerFailure& failure) {
        if (failure.code() != kDisplayUnavailable) {
            throw;
        }
        throw ListenerFailure(kDisplayUnavailable, diagnoseGnomeExtension(extensionForms()));
    }
    announced_ = true;
    bind();
}

// Both forms of the extension, as the shell and the disk know them.
std::vector<GnomeExtensionForm> GnomeKeyboardLayer::extensionForms() {
    std::vector<std::filesystem::path> dataFolders;
    const char* home = std::getenv("XDG_DATA_HOME");
    const char* user = std::getenv("HOME");
    if (home != nullptr && *home != '\0') {
        dataFolders.emplace_back(home);
    } else if (user != nullptr && *user != '\0') {
        dataFolders.push_back(std::filesystem::path(user) / ".local" / "share");
    }
    const char* system = std::getenv("XDG_DATA_DIRS");
    for (const std::string_view folder : state::colonSeparated(
             system != nullptr && *system != '\0' ? system : "/usr/local/share:/usr/share")) {
        dataFolders.emplace_back(std::string(folder));
    }
    std::vector<GnomeExtensionForm> forms;
    for (const std::string& uuid : {state::kGnomeExtensionUuid, state::kGnomeLegacyExtensionUuid}) {
        GnomeExtensionForm form{uuid, bus_->extensionState(uuid), false};
        for (const std::filesystem::path& folder : dataFolders) {
            std::error_code ignored;
            form.onDisk =
                form.onDisk ||
                std::filesystem::exists(
                    folder / "gnome-shell" / "extensions" / uuid / "metadata.json", ignored);
        }
        forms.push_back(std::move(form));
    }
    return forms;
}

void GnomeKeyboardLayer::confirmTakeover() {
    tell(HandoverMessage::Kind::Confirm);
}

void GnomeKeyboardLayer::bind() {
    // Bound as far as it went: what is bound is let go at the end.
    bound_ = true;
    for (const std::string& accelerator : accelerators_) {
        bus_->bind(accelerator);
    }
}

void GnomeKeyboardLayer::tell(HandoverMessage::Kind kind) {
    bus_->tell(handover_->message(kind));
}

KeyboardWake GnomeKeyboardLayer::waitForHotkey() {
    while (true) {
        while (const std::optional<GnomeShellBus::Event> event = bus_->next()) {
            if (auto wake = handle(*event)) {
                return *wake;
            }
        }
        if (const std::optional<std::size_t> taker =
                waitOnBus(bus_->descriptor(), *endSignals_, *handover_, [this] { release(); })) {
            if (auto wake = act(handover_->onTakerEnded(*taker, bound_))) {
                return *wake;
            }
        }
    }
}

std::optional<KeyboardWake> GnomeKeyboardLayer::handle(const GnomeShellBus::Event& event) {
    switch (event.kind) {
        case GnomeShellBus::Event::Kind::Ended:
            bound_ = false;  // the shell's grabs end with the extension
            throw ListenerFailure(kDisplayLost,
                                  "GNOME Shell or Zelvar Hotkey's extension in it has ended");
        case GnomeShellBus::Event::Kind::Pressed:
            if (std::find(accelerators_.begin(), accelerators_.end(), event.text) !=
                accelerators_.end()) {
                return KeyboardWake{KeyboardWake::Reason::Pressed, {}};
            }
            return std::nullopt;
        case GnomeShellBus::Event::Kind::Told:
            return act(handover_->onMessage(event.text, bound_));
    }
    return std::nullopt;
}

std::optional<KeyboardWake> GnomeKeyboardLayer::act(const ListenerHandover::Step& step) {
    if (step.bindingGone) {
        bound_ = false;
    }
    if (step.bindAgain) {
        bind();
    }
    return step.wake;
}

// Through the shell into a Wayland window's text field; an X11 window's keys come through
// XWayland, where the listener types as on X11.
void GnomeKeyboardLayer::typeText(std::u32string_view text) {
    const GnomeShellBus::Typed typed = bus_->type(state::encodeUtf8(text));
    const char* display = std::getenv("DISPLAY");
    if (typed == GnomeShellBus::Typed::X11Window && display != nullptr && *display != '\0') {
        if (!x11Typer_) {
            x11Typer_ = std::make_unique<X11WindowTyper>(display, typedCharacters_);
        }
        x11Typer_->type(text);
        return;
    }
    if (typed != GnomeShellBus::Typed::Typed && !saidNoField_) {
        saidNoField_ = true;
        reports_.line(state::kListenerLinePrefix + state::kNoShellFieldRemark);
    }
}

// The extension keeps a binding until its listener lets go of it or leaves the bus: ours goes
// with us, unless a newer listener's has replaced it. Whoever holds the keys after us hears that
// we let go.
void GnomeKeyboardLayer::release() noexcept {
    if (!bus_) {
        return;
    }
    try {
        while (const std::optional<GnomeShellBus::Event> event = bus_->next()) {
            handle(*event);
        }
    } catch (...) {
        // What the shell said last cannot change what is ours to undo.
    }
    try {
        if (bound_ && !handover_->hasTakers()) {
            for (const std::string& accelerator : accelerators_) {
                bus_->unbind(accelerator);
            }
        }
        bound_ = false;
        if (announced_) {
            tell(HandoverMessage::Kind::Leave);
            announced_ = false;
        }
    } catch (...) {
        // The shell has gone, and its grabs with it.
    }
    bus_.reset();
}

}  // namespace zelvar::listener
