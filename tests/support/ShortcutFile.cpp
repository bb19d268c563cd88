/*
 * Loads the whole file and walks it with one offset, `at`: a fixed header, then the optional parts
 * that its flags announce, in file order. Each part's length places the next, so even unwanted
 * parts must be stepped over. A missing file reads as empty and gives nullopt, as does a wrong
 * header size.
 */
#include "ShortcutFile.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace zelvar::testing {

std::optional<Shortcut> readShortcut(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto number = [&](std::size_t at, int size) -> std::uint32_t {
        std::uint32_t value = 0;
        for (int index = size - 1; index >= 0; --index) {
            // The lowest byte comes first: 34 12 gives 0x1234. The checked access throws past the
            // end, which the handler below turns into nullopt.
            value = value << 8 | static_cast<unsigned char>(bytes.at(at + index));
        }
        return value;
    };
    constexpr std::uint32_t kHasIdList = 0x1, kHasLinkInfo = 0x2, kHasName = 0x4,
                            kHasRelativePath = 0x8, kHasWorkingDir = 0x10, kHasArguments = 0x20,
                            kIsUnicode = 0x80;
    try {
        if (bytes.size() < 0x4C || number(0, 4) != 0x4C) {
            return std::nullopt;
        }
        const std::uint32_t flags = number(0x14, 4);
        std::size_t at = 0x4C;
        if (flags & kHasIdList) {
            // The list's size does not count its own two bytes: a size of 20 moves on by 22.
            at += 2 + number(at, 2);
        }
        Shortcut shortcut;
        if (flags & kHasLinkInfo) {
            const std::size_t info = at;
            // The path's offset counts from the start of the link information, not of the file.
            const std::size_t localPath = info + number(info + 16, 4);
            shortcut.target = bytes.substr(localPath, bytes.find('\0', localPath) - localPath);
            at += number(info, 4);
        }
        const auto string = [&]() {
            const std::size_t count = number(at, 2);
            at += 2;
            std::string text;
            for (std::size_t index = 0; index < count; ++index) {
                // The count is in characters: 3 take 6 bytes in Unicode, of which the low byte of
                // each pair is kept.
                text += static_cast<char>((flags & kIsUnicode) ? number(at + 2 * index, 2)
                                                               : number(at + index, 1));
            }
            at += (flags & kIsUnicode) ? 2 * count : count;
            // (Wine counts a terminating NUL too, which the format does not have.)
            while (!text.empty() && text.back() == '\0') {
                text.pop_back();
            }
            return text;
        };
        if (flags & kHasName) {
            // Called only to move `at` past the name.
            string();
        }
        if (flags & kHasRelativePath) {
            string();
        }
        if (flags & kHasWorkingDir) {
            shortcut.workingDirectory = string();
        }
        if (flags & kHasArguments) {
            shortcut.arguments = string();
        }
        return shortcut;
    } catch (const std::out_of_range&) {
        return std::nullopt;
    }
}

}  // namespace zelvar::testing
