/*
 * Converts signal keys to and from their hexadecimal text. The parse methods share one template,
 * which walks the text by the end pointer of each conversion and writes straight into the key.
 */
#include "storage/trace/SignalKey.h"

#include <cstdio>

#include "platform/win32/windows.h"

namespace DM {

namespace {

// One parser for narrow and wide texts: the runtime's conversion for each.
ULONG ConvertHex(const char* text, const char** end) {
    char* stop = nullptr;
    ULONG value = platform::WinStrtoul(text, &stop, 16);
    *end = stop;
    return value;
}

ULONG ConvertHex(const wchar_t* text, const wchar_t** end) {
    wchar_t* stop = nullptr;
    ULONG value = platform::WinWcstoul(text, &stop, 16);
    *end = stop;
    return value;
}

template <class Char>
void ParseKey(const Char* text, SignalKey& key) {
    if (text == nullptr || *text == 0)
        return;
    const Char* rest = nullptr;
    key.DirBlockId = ConvertHex(text, &rest);
    if (*rest == 0)
        return;
    key.SourceIndex = static_cast<std::uint8_t>(ConvertHex(rest, &rest));
    // Text without digits converts to 0 and leaves rest where it was, so "1a zz" sets the block id
    // to 0x1a and both indexes to 0.
    if (*rest == 0)
        return;
    key.SignalIndex = static_cast<std::uint16_t>(ConvertHex(rest, &rest));
}

}  // namespace

SignalKey::SignalKey(const char* text) { Parse(text); }

void SignalKey::Parse(const std::string& text) { ParseKey(text.c_str(), *this); }

void SignalKey::Parse(const char* text) { ParseKey(text, *this); }

void SignalKey::ParseWide(const wchar_t* text) { ParseKey(text, *this); }

std::string SignalKey::ToString() const {
    char text[32];
    // The fields take at most 16 characters plus the terminator, which fit the 32 bytes. The casts
    // pass copies of the packed fields.
    snprintf(text, sizeof(text), "%08x %02x %04x", static_cast<unsigned>(DirBlockId),
             static_cast<unsigned>(SourceIndex), static_cast<unsigned>(SignalIndex));
    return text;
}

}  // namespace DM
