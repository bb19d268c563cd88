#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "EndSignals.h"
#include "GnomeExtensionDiagnosis.h"
#include "GnomeShellBus.h"
#include "KeyboardLayer.h"
#include "ListenerHandover.h"
#include "ReportLines.h"
#include "X11WindowTyper.h"

namespace zelvar::listener {

// The keyboard of a GNOME session on Wayland, where only the shell sees every key and types into
// every window: Zelvar Hotkey's extension binds the hotkey as one of the shell's accelerators and
// commits the text through the shell's input method; into an X11 window, which takes keys only
// through XWayland, the listener types through XTest. The extension lets go of a binding when the
// listener that made it leaves the bus, however it ends; listeners hand the keys over through it
// as they do through sway.
class GnomeKeyboardLayer : public KeyboardLayer {
public:
    GnomeKeyboardLayer(std::u32string typedCharacters, ReportLines& reports);
    ~GnomeKeyboardLayer() override;

    void takeHotkey(const std::string& hotkey) override;
    void confirmTakeover() override;
    KeyboardWake waitForHotkey() override;
    void typeText(std::u32string_view text) override;

private:
    void bind();
    std::vector<GnomeExtensionForm> extensionForms();
    void tell(HandoverMessage::Kind kind);
    std::optional<KeyboardWake> handle(const GnomeShellBus::Event& event);
    std::optional<KeyboardWake> act(const ListenerHandover::Step& step);
    void release() noexcept;

    std::u32string typedCharacters_;
    ReportLines& reports_;
    std::string processId_;
    std::vector<std::string> accelerators_;  // the first names the hotkey to other listeners
    std::unique_ptr<EndSignals> endSignals_;
    std::unique_ptr<GnomeShellBus> bus_;
    std::unique_ptr<ListenerHandover> handover_;
    bool announced_ = false;                    // others were told that we take the keys
    bool bound_ = false;                        // our binding stands unless a taker's replaced it
    bool saidNoField_ = false;                  // that the focus takes no text, said once
    std::unique_ptr<X11WindowTyper> x11Typer_;  // opened at the first ß for an X11 window
};

}  // namespace zelvar::listener
