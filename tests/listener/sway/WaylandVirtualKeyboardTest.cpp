#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon.h>

#include <memory>
#include <string>

#include "WaylandVirtualKeyboard.h"

namespace zelvar::listener {
namespace {

// The keymap as a client of the compositor reads it: with nothing but the text it was given.
TEST(WaylandVirtualKeyboard, TheKeymapTypesEachCharacterWithoutAModifier) {
    const std::string text = WaylandVirtualKeyboard::keymapFor(U"\u00DF\u00E4");
    const std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context(
        xkb_context_new(XKB_CONTEXT_NO_DEFAULT_INCLUDES), xkb_context_unref);
    const std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap(
        xkb_keymap_new_from_string(context.get(), text.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1,
                                   XKB_KEYMAP_COMPILE_NO_FLAGS),
        xkb_keymap_unref);
    ASSERT_TRUE(keymap) << text;
    const std::unique_ptr<xkb_state, decltype(&xkb_state_unref)> state(xkb_state_new(keymap.get()),
                                                                       xkb_state_unref);
    EXPECT_EQ(xkb_state_key_get_utf32(state.get(), 248), U'\u00DF');
    EXPECT_EQ(xkb_state_key_get_utf32(state.get(), 249), U'\u00E4');
    EXPECT_EQ(xkb_state_key_get_one_sym(state.get(), 248), XKB_KEY_ssharp);
    // Keycodes above 255 reach no X11 program through XWayland.
    EXPECT_LE(xkb_keymap_max_keycode(keymap.get()), 255u);
}

}  // namespace
}  // namespace zelvar::listener
