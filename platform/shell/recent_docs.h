// The desktop's recently-used list that SHAddToRecentDocs writes: each file
// with the command that starts this program on it.
#pragma once

#include <filesystem>
#include <optional>

namespace platform::shell {

// Tests record another program than the running one (nothing: the running one again).
void SetRecentProgramForTesting(std::optional<std::filesystem::path> program);

}  // namespace platform::shell
