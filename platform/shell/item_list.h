// The shell's item lists here: one item holding an absolute path.
#pragma once

#include "platform/shell/shlobj.h"

#include <optional>
#include <string>

namespace platform::shell {

// A new item list (task memory) for a path; the path is not checked.
PIDLIST_ABSOLUTE MakeItemList(const std::string& path);
// The path an item list holds (a relative child item joined to folder).
std::optional<std::string> PathOfItemList(PCIDLIST_ABSOLUTE pidl, const std::string& folder = "");

}  // namespace platform::shell
