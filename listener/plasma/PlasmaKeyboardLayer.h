#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DesktopPortal.h"
#include "EndSignals.h"
#include "KWinKeyboard.h"
#include "KeyboardLayer.h"
#include "LayoutKeys.h"
#include "ListenerHandover.h"
#include "ReportLines.h"

namespace zelvar::listener {

// The keyboard of a KDE Plasma session on Wayland, through the desktop's portals: the global
// shortcuts portal binds the hotkey and tells its presses, and the keyboard of a remote desktop
// session, which the user allows once (the leave is kept in the state folder), types the text by
// its keysyms. Plasma types a keysym that the keyboard layout lacks from Plasma 6.5 on only:
// before, where the layout has no ß, the listener says so once rather than press a wrong key.
// The portal's sessions end with the listener's connection, however it ends; listeners hand the
// keys over through messages on the session bus, as on GNOME.
class PlasmaKeyboardLayer : public KeyboardLayer {
public:
    explicit PlasmaKeyboardLayer(ReportLines& reports);
    ~PlasmaKeyboardLayer() override;

    void takeHotkey(const std::string& hotkey) override;
    void confirmTakeover() override;
    KeyboardWake waitForHotkey() override;
    void typeText(std::u32string_view text) override;

private:
    void bind();
    void tell(HandoverMessage::Kind kind);
    std::optional<KeyboardWake> handle(const DesktopPortal::Event& event);
    std::optional<KeyboardWake> act(const ListenerHandover::Step& step);
    void bindOnceGone(const std::string& connection);
    void openKeyboard();
    const LayoutKeys* keysOf(const std::optional<KWinKeyboard::Layout>& layout);
    void typeByKey(char32_t character, const LayoutKeys* keys);
    void letGoOfHotkeyModifiers();
    void release() noexcept;

    ReportLines& reports_;
    std::string processId_;
    std::vector<std::string> triggers_;  // the first names the hotkey to other listeners
    std::vector<unsigned> hotkeyModifierKeys_;
    std::unique_ptr<EndSignals> endSignals_;
    std::unique_ptr<DesktopPortal> portal_;
    std::unique_ptr<ListenerHandover> handover_;
    std::unique_ptr<KWinKeyboard> kwin_;
    std::unique_ptr<LayoutKeys> layoutKeys_;  // of the layout last typed with
    std::string layoutKeysName_;
    std::map<std::string, std::string> tellers_;  // each listener's connection, by process id
    std::vector<std::string> rebindWhenGone_;     // the connections to leave before we bind
    bool announced_ = false;                      // others were told that we take the keys
    bool bound_ = false;                          // our binding stands unless a taker's replaced it
    bool saidUntypable_ = false;  // that the layout has no key for the text, said once
};

}  // namespace zelvar::listener
