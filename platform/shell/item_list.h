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

// The file: address of an absolute path as the desktop writes it: the path's
// own bytes (UTF-8 or not), each but the letters, digits and
// "/-._~!$&'()*+,;=:@[]" percent-encoded.
std::string FileUri(const std::string& path);

}  // namespace platform::shell
