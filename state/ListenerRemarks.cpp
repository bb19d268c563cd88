#include "ListenerRemarks.h"

namespace zelvar::state {

std::optional<std::string> remarkInListenerLine(std::string_view line) {
    if (!line.starts_with(kListenerLinePrefix)) {
        return std::nullopt;
    }
    line.remove_prefix(kListenerLinePrefix.size());
    for (const std::string* remark : {&kElevatedWindowRemark, &kTypingRefusedRemark}) {
        if (line == *remark) {
            return *remark;
        }
    }
    return std::nullopt;
}

}  // namespace zelvar::state
