#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelvar::state {

inline constexpr std::string_view kNeedsModifierRefusal =
    "Hotkey must contain Ctrl, Alt, or Shift and at least one letter.";
inline constexpr std::string_view kTooFewKeysRefusal = "Please select 2 or more keys.";
inline constexpr std::string_view kTooManyKeysRefusal = "Hotkey can't be more than 5 keys.";
inline constexpr std::string_view kMetaRefusal = "Hotkey can't contain meta key.";
inline constexpr std::string_view kNamelessKeyRefusal =
    "Hotkey can't contain a key without a name, such as a dead key or a media key.";

// Why a finished hotkey text cannot be stored, as the user reads it; nothing when it can. The
// rules go in order and the first that fails decides; the last is that the listener reads every
// name of it.
std::optional<std::string> hotkeyRefusal(std::string_view text);

}  // namespace zelvar::state
