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

// File names, program arguments and environment values are bytes here, and
// need not be UTF-8. NativeToWide decodes them as UTF-8 but keeps every byte
// that is not part of a valid sequence as the lone surrogate U+DC00 + byte
// (U+DC80..U+DCFF, values no valid UTF-8 decodes to); WideToNative writes
// those back as the bytes they keep, so any name survives the round trip and
// the file it names opens. Other lone surrogates and values beyond U+10FFFF
// become U+FFFD, as in WideToUtf8.
std::wstring NativeToWide(std::string_view native);
std::string WideToNative(std::wstring_view wide);

// Whether c keeps a byte of a native text that is not UTF-8.
constexpr bool IsKeptByte(wchar_t c) { return c >= 0xDC80 && c <= 0xDCFF; }

// The text as a person reads it: every kept byte as "\xFF" (hexadecimal,
// upper case), all else unchanged. For titles, menus, messages and the log,
// never for a name that is opened.
std::wstring ShowKeptBytes(std::wstring_view text);

}  // namespace platform
