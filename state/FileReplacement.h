#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace zelvar::state {

// Creates `temporaryPath` (which must not exist), writes `content` to it, flushes it to the disk
// and renames it over `path` in one step: `path` then holds either its old content or the new,
// never a part, and a symbolic link at `path` is replaced, not written through. On failure the
// temporary file is removed and the reason returned.
// The temporary file is held by its writer from its creation to its rename, so that a sweep can
// tell it from one left behind by a writer that died.
std::optional<std::string> replaceFileContent(const std::string& temporaryPath,
                                              const std::string& path, std::string_view content);

// Removes the temporary file at `path` when no process holds it and it is at least `age` old.
void removeIfAbandoned(const std::string& path, std::chrono::seconds age);

}  // namespace zelvar::state
