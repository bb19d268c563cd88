/*
 * Asks KWin over the session bus which layout is in use and, from its version, whether it types
 * every keysym. Both queries share the connection that the constructor opens; when it or a call
 * fails, they answer none and false. The layout is asked for anew on each call, while the
 * version's answer is kept.
 */
#include "KWinKeyboard.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace zelvar::listener {
namespace {

constexpr const char* kLayouts = "org.kde.keyboard";
constexpr int kFirstMajor = 6;  // Plasma 6.5: a keysym that the layout lacks is typed too
constexpr int kFirstMinor = 5;

}  // namespace

// Major and minor decide, the rest is ignored: "6.5.2" gives 6 and 5, so true; "6.3.6" gives
// false, "7.0" true. Without a number, a dot and a second number, as in "6", the answer is false.
bool kwinTypesEveryKeysym(const std::string& version) {
    char* end = nullptr;
    const long major = std::strtol(version.c_str(), &end, 10);
    if (end == version.c_str() || *end != '.') {
        return false;
    }
    const char* minorStart = end + 1;
    const long minor = std::strtol(minorStart, &end, 10);
    if (end == minorStart) {
        return false;
    }
    return major > kFirstMajor || (major == kFirstMajor && minor >= kFirstMinor);
}

KWinKeyboard::KWinKeyboard() {
    if (sd_bus_open_user(&bus_) < 0) {
        bus_ = nullptr;
    }
}

KWinKeyboard::~KWinKeyboard() {
    sd_bus_flush_close_unref(bus_);
}

std::optional<KWinKeyboard::Layout> KWinKeyboard::activeLayout() {
    if (bus_ == nullptr) {
        return std::nullopt;
    }
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    unsigned index = 0;
    if (sd_bus_call_method(bus_, kLayouts, "/Layouts", "org.kde.KeyboardLayouts", "getLayout",
                           &error, &reply, "") < 0 ||
        sd_bus_message_read(reply, "u", &index) <= 0) {
        sd_bus_error_free(&error);
        sd_bus_message_unref(reply);
        return std::nullopt;
    }
    // The unref returns null, so the second call starts with an empty reply and the unref at the
    // end holds even if that call fails.
    reply = sd_bus_message_unref(reply);
    std::optional<Layout> active;
    if (sd_bus_call_method(bus_, kLayouts, "/Layouts", "org.kde.KeyboardLayouts", "getLayoutsList",
                           &error, &reply, "") >= 0 &&
        sd_bus_message_enter_container(reply, 'a', "(sss)") > 0) {
        const char* name = nullptr;
        const char* variant = nullptr;
        const char* shown = nullptr;
        for (unsigned at = 0; sd_bus_message_read(reply, "(sss)", &name, &variant, &shown) > 0;
             ++at) {
            // The index counts from 0 in the list's order; one past its end leaves the result
            // empty. Layout copies the strings, which belong to the reply, before that is
            // released.
            if (at == index) {
                active = Layout{name, variant};
                break;
            }
        }
    }
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    return active;
}

bool KWinKeyboard::typesEveryKeysym() {
    if (typesEveryKeysym_) {
        return *typesEveryKeysym_;
    }
    // Set before asking, so that a failed query is remembered as false too and not repeated.
    typesEveryKeysym_ = false;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    const char* information = nullptr;
    if (bus_ != nullptr &&
        sd_bus_call_method(bus_, "org.kde.KWin", "/KWin", "org.kde.KWin", "supportInformation",
                           &error, &reply, "") >= 0 &&
        sd_bus_message_read(reply, "s", &information) > 0 && information != nullptr) {
        // "KWin version: 6.3.6" among its lines.
        const std::string_view text(information);
        constexpr std::string_view kLabel = "KWin version: ";
        if (const auto at = text.find(kLabel); at != std::string_view::npos) {
            const auto start = at + kLabel.size();
            const auto end = text.find('\n', start);
            // Without a newline, `end` is npos and substr() stops at the text's end.
            typesEveryKeysym_ = kwinTypesEveryKeysym(std::string(text.substr(start, end - start)));
        }
    }
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    return *typesEveryKeysym_;
}

}  // namespace zelvar::listener
