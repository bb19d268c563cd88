#pragma once

#include <systemd/sd-bus.h>

#include <optional>
#include <string>

namespace zelvar::listener {

// What KWin says of its keyboard on the session bus: the layout in use, and whether it types a
// character that the layout lacks when a program asks for it by its keysym (from Plasma 6.5 on).
class KWinKeyboard {
public:
    struct Layout {
        std::string name;  // XKB's: "de"
        std::string variant;
    };

    KWinKeyboard();
    ~KWinKeyboard();
    KWinKeyboard(const KWinKeyboard&) = delete;
    KWinKeyboard& operator=(const KWinKeyboard&) = delete;

    // None when KWin does not say.
    std::optional<Layout> activeLayout();
    bool typesEveryKeysym();

private:
    sd_bus* bus_ = nullptr;
    std::optional<bool> typesEveryKeysym_;  // asked once: it holds for the session
};

// Whether the KWin that `version` names ("6.3.6") types keysyms missing from the layout.
bool kwinTypesEveryKeysym(const std::string& version);

}  // namespace zelvar::listener
