// Parameters written as a Windows command line, split into arguments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::shell {

// Splits by the Windows rules for a program's arguments: blanks and tabs
// separate; a double quote starts or ends a quoted part (blanks kept); inside
// one, two double quotes give one; 2n backslashes before a double quote give n
// and the quote acts, 2n + 1 give n and a literal quote; other backslashes are
// literal. Nothing else is special: "$(...)", ';' or '|' are plain text.
std::vector<std::wstring> SplitCommandLine(std::wstring_view parameters);

}  // namespace platform::shell
