// Cutting a report's UTF-8 text to a length without cutting a character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// What ends a text that was cut: U+2026 in UTF-8.
inline constexpr std::string_view kUtf8Ellipsis = "\xE2\x80\xA6";

// Report texts that a reason or a line of the log shows are held to a line's
// length.
inline constexpr std::size_t kLongestShownText = 256;  // bytes of UTF-8

// The longest prefix of text of at most maxBytes that does not end inside a
// UTF-8 sequence.
std::string_view Utf8Prefix(std::string_view text, std::size_t maxBytes);

// text as a reason or the log shows it: cut to kLongestShownText, with the
// ellipsis when it was cut.
std::string ShownText(std::string_view text);
