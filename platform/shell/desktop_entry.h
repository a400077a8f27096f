// Desktop entries (the freedesktop ".desktop" files): reading a key of the
// main group and the Exec line's quoting, both ways.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::shell {

// The value of key in the [Desktop Entry] group, string escapes (\s \n \t
// \r \\) undone; nothing when absent.
std::optional<std::string> DesktopEntryValue(std::string_view contents, std::string_view key);

// An Exec value (escapes already undone) split into its arguments: blanks
// separate, double quotes group, and inside them a backslash takes the next
// character literally. Field codes ("%f") stay as they are. Nothing for a
// value whose quotes do not close.
std::optional<std::vector<std::string>> SplitExec(std::string_view exec);

// One argument as an Exec line holds it (before string escaping): quoted when
// it holds anything beyond letters, digits and "-_./,+:=@", with '"', '`', '$'
// and '\' escaped inside the quotes and '%' doubled.
std::string QuoteExecArgument(std::string_view argument);


// A value escaped for a desktop entry or mimeapps.list line (\\, \n, \t, \r).
std::string EscapeEntryValue(std::string_view value);

}  // namespace platform::shell
