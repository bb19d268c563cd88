// The recorder's check: whatever the text, an accepted one holds a modifier as a whole word, has
// two to seven space-separated pieces and no "meta"; a refused one says which rule refused it.
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <regex>

#include "FuzzCheck.h"
#include "hotkey/HotkeyCheck.h"

namespace {

// The rule as it was first written, as an ECMAScript pattern ("." stops at line breaks, \b sits
// between ASCII word characters and others): the check must say exactly what it says. It
// backtracks, so it is asked only about short texts.
bool acceptedByThePattern(const QString& text) {
    static const std::regex pattern("(?=.*\\b(ctrl|alt|shift)\\b)(?=.*[a-zA-Z])",
                                    std::regex::ECMAScript);
    return std::regex_search(text.toStdString(), pattern);
}

constexpr std::size_t kLongestForThePattern = 8;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto refusal = zelvar::gui::hotkeyRefusal(text);
    if (size <= kLongestForThePattern) {
        const bool patternRefuses =
            refusal && *refusal == QStringLiteral(
                                       "Hotkey must contain Ctrl, Alt, or Shift and "
                                       "at least one letter.");
        FUZZ_REQUIRE(patternRefuses == !acceptedByThePattern(text));
    }
    const qsizetype pieces = text.split(u' ').size();
    if (!refusal) {
        FUZZ_REQUIRE(pieces >= 2 && pieces <= 7);
        FUZZ_REQUIRE(!text.contains(QStringLiteral("meta")));
        if (size <= kLongestForThePattern) {
            static const std::regex modifier("\\b(ctrl|alt|shift)\\b");
            FUZZ_REQUIRE(std::regex_search(text.toStdString(), modifier));
        }
    } else {
        FUZZ_REQUIRE(!refusal->isEmpty());
        if (*refusal == QStringLiteral("Please select 2 or more keys.")) {
            FUZZ_REQUIRE(pieces == 1);
        }
        if (*refusal == QStringLiteral("Hotkey can't be more than 5 keys.")) {
            FUZZ_REQUIRE(pieces >= 8);
        }
    }
    return 0;
}
