/*
 * Writes and reads messages made of a mark, a kind, a process id and a combination, parted by
 * single spaces. Both directions use the same mark and table, so what text() writes reads back
 * equal if the id is decimal and the combination is not empty.
 */
#include "HandoverMessage.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace zelvar::listener {
namespace {

constexpr std::string_view kMark = "zelvar-listener ";
constexpr std::array<std::pair<HandoverMessage::Kind, std::string_view>, 3> kKinds = {{
    {HandoverMessage::Kind::Take, "take"},
    {HandoverMessage::Kind::Confirm, "confirm"},
    {HandoverMessage::Kind::Leave, "leave"},
}};

bool isDecimal(std::string_view text) {
    // all_of is true for an empty text, so that case needs its own test.
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string HandoverMessage::text() const {
    std::string_view name;
    for (const auto& [each, eachName] : kKinds) {
        if (each == kind) {
            name = eachName;
        }
    }
    return std::string(kMark) + std::string(name) + ' ' + processId + ' ' + combination;
}

std::optional<HandoverMessage> HandoverMessage::read(const std::string& text) {
    std::string_view rest = text;
    if (!rest.starts_with(kMark)) {
        return std::nullopt;
    }
    rest.remove_prefix(kMark.size());
    const std::size_t kindEnd = rest.find(' ');
    // Without a first space the search ends here, since npos + 1 would wrap to 0 and start over.
    const std::size_t idEnd =
        kindEnd == std::string_view::npos ? kindEnd : rest.find(' ', kindEnd + 1);
    if (idEnd == std::string_view::npos) {
        return std::nullopt;
    }
    HandoverMessage tick;
    const std::string_view kindName = rest.substr(0, kindEnd);
    const auto known = std::find_if(kKinds.begin(), kKinds.end(),
                                    [&](const auto& each) { return each.second == kindName; });
    const std::string_view id = rest.substr(kindEnd + 1, idEnd - kindEnd - 1);
    // The rest is taken whole, spaces included: "take 42 Ctrl A" after the mark gives the id 42
    // and the combination "Ctrl A".
    const std::string_view combination = rest.substr(idEnd + 1);
    if (known == kKinds.end() || !isDecimal(id) || combination.empty()) {
        return std::nullopt;
    }
    tick.kind = known->first;
    tick.processId = id;
    tick.combination = combination;
    return tick;
}

}  // namespace zelvar::listener
