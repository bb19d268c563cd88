#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include "KeyOutput.h"

namespace zelvar::listener {

// Key events and text gathered for one SendInput call. A key is a virtual key with the extended
// flag in bit 16; each goes out with the scan code its keyboard last sent for it, or the
// layout's.
class Win32InputBatch final : public KeyOutput {
public:
    Win32InputBatch(const std::map<PlatformKey, std::uint32_t>& scanCodes, std::u32string_view text)
        : scanCodes_(scanCodes), text_(text) {}

    void send(PlatformKey key, bool down) override;
    void typeText() override;
    // A key event with a marker of ours, which the hook knows again.
    void sendMarked(PlatformKey key, bool down, ULONG_PTR marker);

    std::vector<INPUT>& inputs() { return inputs_; }
    bool empty() const { return inputs_.empty(); }

private:
    const std::map<PlatformKey, std::uint32_t>& scanCodes_;
    std::u32string_view text_;
    std::vector<INPUT> inputs_;
};

}  // namespace zelvar::listener
