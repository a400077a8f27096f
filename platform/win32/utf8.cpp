/*
 * Converts between UTF-8 bytes and wide text with one code point per element. One pair of
 * functions replaces bad input with U+FFFD, while the native pair carries undecodable bytes
 * through as lone surrogates. Decoding goes through DecodeOne in both pairs and encoding through
 * AppendUtf8, so they agree on what counts as valid. No state is kept between calls.
 */
#include "platform/win32/utf8.h"

#include <cwchar>

namespace platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
// DecodeOne accepts any byte below 0x80, so only bytes 0x80..0xFF are added to this base: 0xE2
// becomes 0xDCE2.
constexpr wchar_t kKeptByteBase = 0xDC00;

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

bool IsEncodable(char32_t c) { return !IsSurrogate(c) && c <= 0x10FFFF; }

// The top bits of the first byte tell the length, and each later byte carries six bits: U+20AC
// gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    // Must come before the length is chosen, so that the replacement itself is encoded, in three
    // bytes (EF BF BD).
    if (!IsEncodable(c))
        c = kReplacement;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one sequence at text[pos]. Returns the number of bytes taken (at least
// 1) and sets ok to false for an invalid subpart, as the Unicode standard's
// "maximal subpart" rule counts them.
std::size_t DecodeOne(std::string_view text, std::size_t pos, char32_t& c, bool& ok) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(pos);
    ok = true;
    if (lead < 0x80) {
        c = lead;
        return 1;
    }
    std::size_t need;
    // These bounds apply to the second byte only; later ones may be anything in 0x80..0xBF.
    unsigned char low = 0x80, high = 0xBF;
    // 0xC0 and 0xC1 could only start overlong forms of values below 0x80, so they fall through to
    // the invalid branch along with stray continuation bytes and leads above 0xF4.
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        c = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;        // overlong
        if (lead == 0xED) high = 0x9F;       // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        c = lead & 0x07;
        if (lead == 0xF0) low = 0x90;        // overlong
        if (lead == 0xF4) high = 0x8F;       // beyond U+10FFFF
    } else {
        ok = false;
        c = kReplacement;
        return 1;
    }
    std::size_t taken = 1;
    for (std::size_t i = 0; i < need; ++i) {
        std::size_t at = pos + 1 + i;
        if (at >= text.size()) {
            ok = false;
            break;
        }
        unsigned char b = byte(at);
        // The offending byte is not counted in taken, so the caller decodes it afresh: E2 82 41
        // gives one U+FFFD for two bytes, then "A".
        if (b < (i == 0 ? low : 0x80) || b > (i == 0 ? high : 0xBF)) {
            ok = false;
            break;
        }
        c = (c << 6) | (b & 0x3F);
        ++taken;
    }
    if (!ok)
        c = kReplacement;
    return taken;
}

}  // namespace

std::string WideToUtf8(std::wstring_view wide, bool* valid) {
    std::string out;
    out.reserve(wide.size());
    bool allValid = true;
    for (wchar_t w : wide) {
        char32_t c = static_cast<char32_t>(w);
        allValid = allValid && IsEncodable(c);
        AppendUtf8(out, c);
    }
    if (valid)
        *valid = allValid;
    return out;
}

std::wstring Utf8ToWide(std::string_view utf8, bool* valid) {
    std::wstring out;
    out.reserve(utf8.size());
    bool allValid = true;
    // DecodeOne takes at least one byte even on failure, so the loop ends for any input.
    for (std::size_t pos = 0; pos < utf8.size();) {
        char32_t c;
        bool ok;
        pos += DecodeOne(utf8, pos, c, ok);
        allValid = allValid && ok;
        out += static_cast<wchar_t>(c);
    }
    if (valid)
        *valid = allValid;
    return out;
}

std::size_t Utf8SequenceLength(std::string_view text) {
    if (text.empty())
        return 0;
    char32_t c;
    bool ok;
    std::size_t taken = DecodeOne(text, 0, c, ok);
    return ok ? taken : 0;
}

std::wstring NativeToWide(std::string_view native) {
    std::wstring out;
    out.reserve(native.size());
    for (std::size_t pos = 0; pos < native.size();) {
        char32_t c;
        bool ok;
        // On failure taken is ignored, as it may span several bytes that must each be kept: E2 82
        // 41 becomes 0xDCE2, 0xDC82, "A".
        const std::size_t taken = DecodeOne(native, pos, c, ok);
        if (ok) {
            out += static_cast<wchar_t>(c);
            pos += taken;
        } else {
            // One byte at a time: the next one may start a valid sequence.
            out += static_cast<wchar_t>(kKeptByteBase + static_cast<unsigned char>(native[pos]));
            ++pos;
        }
    }
    return out;
}

std::string WideToNative(std::wstring_view wide) {
    std::string out;
    out.reserve(wide.size());
    for (wchar_t w : wide) {
        // Has to be tested first: AppendUtf8 would turn a kept byte, being a surrogate, into
        // U+FFFD and lose it.
        if (IsKeptByte(w))
            out += static_cast<char>(w - kKeptByteBase);
        else
            AppendUtf8(out, static_cast<char32_t>(w));
    }
    return out;
}

std::wstring ShowKeptBytes(std::wstring_view text) {
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t w : text) {
        if (!IsKeptByte(w)) {
            out += w;
            continue;
        }
        // Room for the backslash, the "x", two digits and the terminator; kept bytes are
        // 0x80..0xFF, so two digits always suffice.
        wchar_t escape[5] = {};
        std::swprintf(escape, 5, L"\\x%02X", static_cast<unsigned>(w - kKeptByteBase));
        out += escape;
    }
    return out;
}

}  // namespace platform
