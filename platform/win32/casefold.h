// Upper-casing for comparisons that ignore case as Windows does (registry
// names, resource names), the same whatever the user's locale.
#pragma once

#include <string>
#include <string_view>

namespace platform {

std::wstring FoldCase(std::wstring_view text);

}  // namespace platform
