#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelvar::state {

// What the listener says on its error output when the system keeps the hotkey or the typing from
// the window in front. The window that started the listener shows the same words as a notice.
inline const std::string kElevatedWindowRemark =
    "The window in front runs as administrator, and Windows keeps the hotkey from it: run the "
    "listener as administrator to type there.";
inline const std::string kTypingRefusedRemark =
    "Windows did not let the listener type into the window in front: if its program runs as "
    "administrator, run the listener as administrator to type there.";
inline const std::string kNoShellFieldRemark =
    "GNOME Shell found no text field in the window in front to type \u00DF into.";

// On Plasma before 6.5, which types only what the keyboard layout has.
inline const std::string kPlasmaLayoutLacksSharpSRemark =
    "Before Plasma 6.5, Plasma types \u00DF only with a keyboard layout that has it: add a layout "
    "with \u00DF (German, for example) and switch to it, or update Plasma.";

// Why the listener cannot start on GNOME on Wayland, where it needs the extension.
inline const std::string kGnomeExtensionMissingRemark =
    "On GNOME, the hotkey needs Zelvar Hotkey's GNOME Shell extension, which is not installed: "
    "install the zelvar-hotkey package again.";
inline const std::string kGnomeExtensionNewRemark =
    "Zelvar Hotkey's GNOME Shell extension was installed during this session: GNOME loads it "
    "after you log out and in again.";
inline const std::string kGnomeExtensionFailedRemark =
    "Zelvar Hotkey's GNOME Shell extension did not load in this GNOME Shell: the system's "
    "journal says why (journalctl --user -b /usr/bin/gnome-shell).";
std::string gnomeExtensionOffRemark(const std::string& uuid);
// The uuids of the extension's forms: GNOME 45 and later, and GNOME 43 and 44.
inline const std::string kGnomeExtensionUuid = "hotkey@zelvar.org";
inline const std::string kGnomeLegacyExtensionUuid = "hotkey-legacy@zelvar.org";

// The listener's lines carry its name first.
inline const std::string kListenerLinePrefix = "quorvel: ";

// The notice for one line of the listener's error output, or none for a line the window does not
// show.
std::optional<std::string> remarkInListenerLine(std::string_view line);

}  // namespace zelvar::state
