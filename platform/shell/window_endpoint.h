// The receiving side of other processes' requests: while a top-level window
// without owner of a class lives, this process listens on the class's socket
// (window_socket.h) and answers FindWindowW and WM_COPYDATA requests for it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/win32/types.h"

namespace platform::shell {

// The socket a class of this process listens on, while it does.
std::optional<std::filesystem::path> ListeningSocketOf(const std::wstring& className);

}  // namespace platform::shell
