// UTF-8 <-> wide (UTF-32 wchar_t) conversion, the core that the code-page
// functions and every file-name conversion share.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Encodes wide text as UTF-8. Lone surrogates and values beyond U+10FFFF are
// encoded as U+FFFD; *valid (when given) tells whether there were none.
std::string WideToUtf8(std::wstring_view wide, bool* valid = nullptr);

// Decodes UTF-8. Invalid sequences (stray continuation bytes, overlong forms,
// surrogates, values beyond U+10FFFF, truncated sequences) become U+FFFD, one
// per maximal invalid subpart; *valid (when given) tells whether there were none.
std::wstring Utf8ToWide(std::string_view utf8, bool* valid = nullptr);

// The length of the valid UTF-8 sequence at the start of text, or 0 when the
// bytes there do not start one.
std::size_t Utf8SequenceLength(std::string_view text);

}  // namespace platform
