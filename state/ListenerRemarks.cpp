/*
 * Builds the remark that carries an extension's uuid, and recognises known remarks in the
 * listener's output by comparing whole texts.
 */
#include "ListenerRemarks.h"

namespace zelvar::state {

std::string gnomeExtensionOffRemark(const std::string& uuid) {
    return "Zelvar Hotkey's GNOME Shell extension is turned off: turn it on in Extensions, or "
           "with \"gnome-extensions enable " +
           uuid + "\".";
}

std::optional<std::string> remarkInListenerLine(std::string_view line) {
    if (!line.starts_with(kListenerLinePrefix)) {
        return std::nullopt;
    }
    line.remove_prefix(kListenerLinePrefix.size());
    // The remark with a uuid is built anew for both extension forms, so a line matches only when
    // it names one of these two uuids.
    for (const std::string& remark :
         {kElevatedWindowRemark, kTypingRefusedRemark, kNoShellFieldRemark,
          kPlasmaLayoutLacksSharpSRemark, kGnomeExtensionMissingRemark, kGnomeExtensionNewRemark,
          kGnomeExtensionFailedRemark, gnomeExtensionOffRemark(kGnomeExtensionUuid),
          gnomeExtensionOffRemark(kGnomeLegacyExtensionUuid)}) {
        if (line == remark) {
            return remark;
        }
    }
    return std::nullopt;
}

}  // namespace zelvar::state
