// Cutting a report's UTF-8 text to a length without cutting a character.
#pragma once

#include <cstddef>
#include <string_view>

// The longest prefix of text of at most maxBytes that does not end inside a
// UTF-8 sequence.
std::string_view Utf8Prefix(std::string_view text, std::size_t maxBytes);
