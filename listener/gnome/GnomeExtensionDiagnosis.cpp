#include "GnomeExtensionDiagnosis.h"

#include <algorithm>

#include "ListenerRemarks.h"

namespace zelvar::listener {
namespace {

// GNOME Shell's extension states (ExtensionState in its extensionUtils).
constexpr int kEnabled = 1;
constexpr int kError = 3;
constexpr int kOutOfDate = 4;

}  // namespace

std::string diagnoseGnomeExtension(const std::vector<GnomeExtensionForm>& forms) {
    // The form this shell can load is the one it knows and does not call out of date.
    for (const GnomeExtensionForm& form : forms) {
        if (!form.shellState || *form.shellState == kOutOfDate) {
            continue;
        }
        if (*form.shellState == kError || *form.shellState == kEnabled) {
            return state::kGnomeExtensionFailedRemark;
        }
        return state::gnomeExtensionOffRemark(form.uuid);
    }
    const bool known = std::any_of(forms.begin(), forms.end(),
                                   [](const GnomeExtensionForm& form) { return form.shellState; });
    if (known) {
        return state::kGnomeExtensionFailedRemark;  // no form for this version of GNOME
    }
    const bool onDisk = std::any_of(forms.begin(), forms.end(),
                                    [](const GnomeExtensionForm& form) { return form.onDisk; });
    return onDisk ? state::kGnomeExtensionNewRemark : state::kGnomeExtensionMissingRemark;
}

}  // namespace zelvar::listener
