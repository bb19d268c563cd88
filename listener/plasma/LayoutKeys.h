#pragma once

#include <optional>
#include <string>
#include <vector>

struct xkb_context;
struct xkb_keymap;

namespace zelvar::listener {

// The keys of one keyboard layout, as XKB's data names it ("de", variant "nodeadkeys"): which key
// types a character, and with which modifier keys held. Key codes are Linux's (evdev), as the
// desktop's remote keyboards take them.
class LayoutKeys {
public:
    // The key and the modifier keys (Shift, AltGr) pressed before it, in order.
    struct Chord {
        std::vector<unsigned> modifiers;
        unsigned key = 0;
    };

    // Empty when XKB's data has no such layout.
    LayoutKeys(const std::string& layout, const std::string& variant);
    ~LayoutKeys();
    LayoutKeys(const LayoutKeys&) = delete;
    LayoutKeys& operator=(const LayoutKeys&) = delete;

    bool known() const { return keymap_ != nullptr; }

    // The chord that types `character` with the fewest modifiers; none when the layout has none.
    std::optional<Chord> chordFor(char32_t character) const;

private:
    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
};

}  // namespace zelvar::listener
