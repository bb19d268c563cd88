// Why the extension does not answer, from what GNOME Shell and the disk say of its two forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GnomeExtensionDiagnosis.h"
#include "ListenerRemarks.h"

namespace zelvar::listener {
namespace {

using state::kGnomeExtensionFailedRemark;
using state::kGnomeExtensionMissingRemark;
using state::kGnomeExtensionNewRemark;

// These follow GNOME Shell's own numbering of extension states, where 5 means downloading, hence
// the gap before 6.
constexpr int kEnabled = 1;
constexpr int kDisabled = 2;
constexpr int kError = 3;
constexpr int kOutOfDate = 4;
constexpr int kInitialized = 6;

struct Case {
    const char* name;
    GnomeExtensionForm modules;
    GnomeExtensionForm legacy;
    std::string said;
};

// GoogleTest finds this by argument-dependent lookup, so a failing case is printed by its name and
// not as raw bytes.
void PrintTo(const Case& diagnosis, std::ostream* out) {
    *out << diagnosis.name;
}

// An empty state means that the running shell reports nothing for this form. onDisk then decides
// the remark: with both states empty, files on disk give the "new" remark and no files the
// "missing" one.
GnomeExtensionForm modules(std::optional<int> state, bool onDisk = true) {
    return {"hotkey@zelvar.org", state, onDisk};
}
GnomeExtensionForm legacy(std::optional<int> state, bool onDisk = true) {
    return {"hotkey-legacy@zelvar.org", state, onDisk};
}

class GnomeExtensionDiagnoses : public ::testing::TestWithParam<Case> {};

TEST_P(GnomeExtensionDiagnoses, NameWhatIsMissing) {
    // The module form goes first, the legacy one second, and the remark depends on the pair. With
    // the modules out of date, a disabled legacy form gives the "off" remark with the legacy id,
    // while a legacy form in error gives the "failed" remark.
    EXPECT_EQ(diagnoseGnomeExtension({GetParam().modules, GetParam().legacy}), GetParam().said);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GnomeExtensionDiagnoses,
    ::testing::Values(
        Case{"NotInstalled", modules(std::nullopt, false), legacy(std::nullopt, false),
             kGnomeExtensionMissingRemark},
        Case{"InstalledDuringTheSession", modules(std::nullopt), legacy(std::nullopt),
             kGnomeExtensionNewRemark},
        // GNOME 43: the module form is out of date there, the legacy one is off.
        Case{"TurnedOffOnGnome43", modules(kOutOfDate), legacy(kDisabled),
             state::gnomeExtensionOffRemark("hotkey-legacy@zelvar.org")},
        Case{"TurnedOffOnGnome48", modules(kInitialized), legacy(kOutOfDate),
             state::gnomeExtensionOffRemark("hotkey@zelvar.org")},
        Case{"FailedToLoad", modules(kOutOfDate), legacy(kError), kGnomeExtensionFailedRemark},
        Case{"OnButSilent", modules(kEnabled), legacy(kOutOfDate), kGnomeExtensionFailedRemark},
        Case{"NoFormForThisGnome", modules(kOutOfDate), legacy(kOutOfDate),
             kGnomeExtensionFailedRemark}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zelvar::listener
