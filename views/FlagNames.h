// The check of a flag's new name typed by the user: the cursors' names are
// reserved.
#pragma once

#include <string>

namespace vis {

// Whether name would name a cursor once the flag's name setter trimmed it
// ("R " becomes "R"); then the user is warned and true returned.
bool RefuseCursorName(std::wstring name);

}  // namespace vis
