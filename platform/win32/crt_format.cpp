/*
 * Formats printf-style text by the Windows runtime's rules into a char or wchar_t buffer, leaving
 * floating-point digits to the C library. Format creates an Engine for one call; its Run copies
 * plain text, parses each conversion into a Spec and passes it to a formatter that takes its
 * argument from a shared va_list. Formatters know the body's length before writing, so Emit can
 * pad first, and all output ends in Put, which keeps counting past the capacity. The entry points
 * differ in how they use that count: to measure, to reject text that is too long, or to truncate
 * it. A bad format gives -1 with errno set.
 */
#include "platform/win32/crt_format.h"

#include <bit>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/win32/codepage.h"

namespace {

// Length modifiers of a conversion.
enum class Modifier { None, hh, h, l, ll, I64, I32, I, z, t, j, L, w };

struct Spec {
    bool left = false;   // '-'
    bool plus = false;   // '+'
    bool space = false;  // ' '
    bool alt = false;    // '#'
    bool zero = false;   // '0'
    // Not negative after parsing: ParseSpec turns a negative '*' width into the left flag and a
    // positive width, so Emit can convert it to size_t.
    int width = 0;
    int precision = -1;  // -1: none given
    Modifier modifier = Modifier::None;
};

// Bits of an integer argument under a modifier; 0 when the modifier does not
// apply to integers.
int IntegerBits(Modifier m) {
    // The result also decides what FormatInteger takes from the va_list: a long long for 64, an
    // int for the smaller widths. L and w fall to the default, so "%Ld" fails with EINVAL.
    switch (m) {
    case Modifier::None: return 32;
    case Modifier::hh: return 8;
    case Modifier::h: return 16;
    case Modifier::l: return 32;  // long is 32 bits on Windows
    case Modifier::I32: return 32;
    case Modifier::ll:
    case Modifier::I64:
    case Modifier::I:
    case Modifier::z:
    case Modifier::t:
    case Modifier::j: return 64;
    default: return 0;
    }
}

// The Windows runtime's spelling of an infinity or NaN, without the sign.
const char* NonFiniteText(double value, bool upper) {
    // Infinities must go first: their mantissa is zero, so the quiet-bit test below would call
    // them signalling NaNs.
    if (std::isinf(value))
        return upper ? "INF" : "inf";
    std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    std::uint64_t mantissa = bits & 0x000FFFFFFFFFFFFFull;
    constexpr std::uint64_t kQuietBit = 0x0008000000000000ull;
    if (!(mantissa & kQuietBit))
        return upper ? "NAN(SNAN)" : "nan(snan)";
    // The negative NaN with only the quiet bit set, 0xFFF8000000000000, is what x86 yields for an
    // invalid operation such as 0.0/0.0. The caller adds the sign, giving "-nan(ind)".
    if (std::signbit(value) && mantissa == kQuietBit)
        return upper ? "NAN(IND)" : "nan(ind)";
    return upper ? "NAN" : "nan";
}

// CharT is the type of both the format and the output. An object serves one Run, since the count
// and the failure code are not reset.
template <class CharT>
class Engine {
public:
    // The buffer stays the caller's. It may be null when the capacity is 0, because Put then
    // stores nothing.
    Engine(CharT* out, std::size_t capacity) : m_out(out), m_capacity(capacity) {}

    // Returns the full length of the text, which may exceed the capacity, or -1 with errno set. No
    // terminator is written or counted. After a failure the buffer may already hold the text that
    // came before the bad conversion.
    int Run(const CharT* format, va_list* args) {
        for (const CharT* p = format; *p;) {
            if (*p != '%') {
                Put(*p++);
                continue;
            }
            ++p;
            Spec spec;
            // The va_list travels by pointer so that '*' arguments and the converted value are
            // taken from one list in format order: "%*d" takes the width, then the number.
            p = ParseSpec(p, spec, args);
            CharT conversion = *p;
            // A format that ends inside a conversion, such as "50%", stops here with the initial
            // EINVAL. The test also keeps p from stepping past the terminator.
            if (conversion == 0 || !Convert(conversion, spec, args))
                return Fail(m_failure);
            ++p;
        }
        // The count is a size_t and can pass INT_MAX, for instance through a huge width; the cast
        // below would then not hold it.
        if (m_count > static_cast<std::size_t>(INT_MAX))
            return Fail(EOVERFLOW);
        return static_cast<int>(m_count);
    }

private:
    static int Fail(int error) {
        errno = error;
        return -1;
    }

    const CharT* ParseSpec(const CharT* p, Spec& spec, va_list* args) {
        // Flags may come in any order and may repeat. A '0' is a flag only here, before the width:
        // in "%010d" the first zero is the flag and the width is 10.
        for (;; ++p) {
            if (*p == '-') spec.left = true;
            else if (*p == '+') spec.plus = true;
            else if (*p == ' ') spec.space = true;
            else if (*p == '#') spec.alt = true;
            else if (*p == '0') spec.zero = true;
            else break;
        }
        if (*p == '*') {
            int width = va_arg(*args, int);
            if (width < 0) {
                spec.left = true;
                // -INT_MIN does not fit in an int, so that one value becomes INT_MAX.
                width = width == INT_MIN ? INT_MAX : -width;
            }
            spec.width = width;
            ++p;
        } else {
            p = ParseNumber(p, spec.width);
        }
        if (*p == '.') {
            ++p;
            if (*p == '*') {
                int precision = va_arg(*args, int);
                // A negative '*' precision counts as none given, unlike a negative width, which
                // means left alignment.
                spec.precision = precision < 0 ? -1 : precision;
                ++p;
            } else {
                // A '.' without digits means precision 0, not a missing one. ParseNumber also
                // needs this start value, since it would otherwise continue from -1.
                spec.precision = 0;
                p = ParseNumber(p, spec.precision);
            }
        }
        return ParseModifier(p, spec.modifier);
    }

    // Adds digits to the value already there, so callers start it at 0. It saturates instead of
    // overflowing: once the value exceeds 214748363, a further digit makes it INT_MAX, and it
    // stays there.
    static const CharT* ParseNumber(const CharT* p, int& value) {
        for (; *p >= '0' && *p <= '9'; ++p)
            value = value > (INT_MAX - 9) / 10 ? INT_MAX : value * 10 + (*p - '0');
        return p;
    }

    // Longer spellings are tested before their first letter alone, or "hh" would be read as h
    // followed by a conversion 'h'. Looking ahead cannot pass the terminator, because p[2] is read
    // only after p[1] has matched.
    static const CharT* ParseModifier(const CharT* p, Modifier& m) {
        switch (*p) {
        case 'h':
            if (p[1] == 'h') {
                m = Modifier::hh;
                return p + 2;
            }
            m = Modifier::h;
            return p + 1;
        case 'l':
            if (p[1] == 'l') {
                m = Modifier::ll;
                return p + 2;
            }
            m = Modifier::l;
            return p + 1;
        case 'I':
            if (p[1] == '6' && p[2] == '4') {
                m = Modifier::I64;
                return p + 3;
            }
            if (p[1] == '3' && p[2] == '2') {
                m = Modifier::I32;
                return p + 3;
            }
            m = Modifier::I;
            return p + 1;
        case 'z': m = Modifier::z; return p + 1;
        case 't': m = Modifier::t; return p + 1;
        case 'j': m = Modifier::j; return p + 1;
        case 'L': m = Modifier::L; return p + 1;
        case 'w': m = Modifier::w; return p + 1;
        default: return p;
        }
    }

    bool Convert(CharT conversion, const Spec& spec, va_list* args) {
        switch (conversion) {
        // Takes no argument and ignores flags and width, so "%5%" writes a single percent sign.
        case '%':
            Put('%');
            return true;
        case 'd':
        case 'i':
        case 'u':
        case 'o':
        case 'x':
        case 'X':
            return FormatInteger(static_cast<char>(conversion), spec, args);
        case 'p': {
            // A pointer prints as upper-case hex padded with zeros to its full size and without
            // "0x": with 8-byte pointers, 0x1A2B becomes 0000000000001A2B. An explicit precision
            // replaces that digit count.
            Spec pointer = spec;
            pointer.modifier = Modifier::I64;
            pointer.alt = false;
            if (pointer.precision < 0)
                pointer.precision = 2 * static_cast<int>(sizeof(void*));
            return FormatInteger('X', pointer, args);
        }
        case 'c':
        case 'C':
            return FormatCharacter(conversion == 'c', spec, args);
        case 's':
        case 'S':
            return FormatString(conversion == 's', spec, args);
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            return FormatFloating(static_cast<char>(conversion), spec, args);
        default:  // includes %n, which the Windows runtime refuses as well
            m_failure = EINVAL;
            return false;
        }
    }

    // Whether a string or character argument is wide: 's'/'c' take the
    // format's own width, 'S'/'C' the other one; h, l and w force it.
    bool IsWideArgument(bool lowerCase, Modifier m, bool& valid) const {
        valid = true;
        switch (m) {
        // With a char format, 's' is narrow and 'S' wide; with a wchar_t format, 's' is wide and
        // 'S' narrow.
        case Modifier::None: return lowerCase == std::is_same_v<CharT, wchar_t>;
        case Modifier::h: return false;
        case Modifier::l:
        case Modifier::w: return true;
        default: valid = false; return false;
        }
    }

    // Splits the value into a sign and an unsigned magnitude, makes the digits, then leaves the
    // layout to Emit. For "%+.5d" and 42 the prefix is "+", three zeros are added and the body is
    // "42", giving "+00042".
    bool FormatInteger(char conversion, const Spec& spec, va_list* args) {
        int bits = IntegerBits(spec.modifier);
        if (bits == 0) {
            m_failure = EINVAL;
            return false;
        }
        bool isSigned = conversion == 'd' || conversion == 'i';
        bool negative = false;
        unsigned long long magnitude = 0;
        if (bits == 64) {
            if (isSigned) {
                long long value = va_arg(*args, long long);
                negative = value < 0;
                // Negating in unsigned arithmetic is defined even for the most negative long long,
                // whose magnitude has no signed counterpart.
                magnitude = negative ? 0ull - static_cast<unsigned long long>(value) : value;
            } else {
                magnitude = va_arg(*args, unsigned long long);
            }
        } else {
            // Smaller arguments arrive promoted to int; keep the argument's own bits.
            unsigned raw = static_cast<unsigned>(va_arg(*args, int));
            // For 32 bits the mask is spelled out, since shifting a 32-bit value by 32 is
            // undefined. Example: "%hhd" with 200 keeps 0xC8, whose top bit is set, so the
            // magnitude is 0x38 and the text "-56".
            unsigned mask = bits == 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
            unsigned value = raw & mask;
            if (isSigned && (value >> (bits - 1))) {
                negative = true;
                magnitude = static_cast<unsigned long long>((~value + 1) & mask);
                if (magnitude == 0)  // only for the most negative value of the width
                    magnitude = 1ull << (bits - 1);
            } else {
                magnitude = value;
            }
        }

        unsigned base = conversion == 'o' ? 8 : (conversion == 'x' || conversion == 'X') ? 16 : 10;
        const char* digitSet = conversion == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
        // Filled from the end because division yields the lowest digit first. The longest case, a
        // 64-bit value in octal, takes 22 places.
        char digits[64];
        int count = 0;
        // Zero with precision 0 has no digits at all, so "%.0d" writes nothing beyond a sign or
        // padding. Otherwise the do loop gives zero its one digit.
        if (!(magnitude == 0 && spec.precision == 0)) {
            do {
                digits[sizeof digits - 1 - count++] = digitSet[magnitude % base];
                magnitude /= base;
            } while (magnitude);
        }
        std::string_view body(digits + sizeof digits - count, static_cast<std::size_t>(count));

        std::size_t zeros = spec.precision > count ? static_cast<std::size_t>(spec.precision - count) : 0;
        // '#' in octal ensures a leading zero without doubling one: 8 gives "010", 0 stays "0",
        // and "%#.0o" with 0 still gives "0".
        if (base == 8 && spec.alt && zeros == 0 && (body.empty() || body.front() != '0'))
            zeros = 1;
        // Two places are enough: a sign occurs only with the decimal conversions and "0x" only
        // with base 16.
        char prefix[2];
        std::size_t prefixLength = 0;
        if (isSigned && (negative || spec.plus || spec.space))
            prefix[prefixLength++] = negative ? '-' : spec.plus ? '+' : ' ';
        // Zero gets no "0x". The conversion letter itself is the second character, so X gives
        // "0X".
        if (base == 16 && spec.alt && !body.empty() && body != "0") {
            prefix[prefixLength++] = '0';
            prefix[prefixLength++] = conversion;
        }
        // The '0' flag gives way to a precision for integers.
        bool zeroFill = spec.precision < 0;
        Emit(spec, std::string_view(prefix, prefixLength), zeros, zeroFill, body.size(),
             [&] { PutAscii(body); });
        return true;
    }

    bool FormatCharacter(bool lowerCase, const Spec& spec, va_list* args) {
        bool valid;
        bool wide = IsWideArgument(lowerCase, spec.modifier, valid);
        if (!valid) {
            m_failure = EINVAL;
            return false;
        }
        // A character argument arrives as an int for both widths and is then cut to the chosen
        // type. A zero character is written and counted like any other.
        int raw = va_arg(*args, int);
        if (wide) {
            wchar_t c = static_cast<wchar_t>(raw);
            return EmitText(spec, &c, 1);
        }
        char c = static_cast<char>(raw);
        return EmitText(spec, &c, 1);
    }

    bool FormatString(bool lowerCase, const Spec& spec, va_list* args) {
        bool valid;
        bool wide = IsWideArgument(lowerCase, spec.modifier, valid);
        if (!valid) {
            m_failure = EINVAL;
            return false;
        }
        const void* argument = va_arg(*args, const void*);
        // The precision bounds the reading as well as the output, so "%.3s" looks at no more than
        // three characters and the text needs no terminator within them. It shortens "(null)" too.
        std::size_t limit = spec.precision < 0 ? SIZE_MAX : static_cast<std::size_t>(spec.precision);
        if (wide) {
            const wchar_t* text = argument ? static_cast<const wchar_t*>(argument) : L"(null)";
            return EmitText(spec, text, wcsnlen(text, limit));
        }
        const char* text = argument ? static_cast<const char*>(argument) : "(null)";
        return EmitText(spec, text, strnlen(text, limit));
    }

    bool FormatFloating(char conversion, const Spec& spec, va_list* args) {
        // Refused before anything is taken from the va_list. The l modifier changes nothing here;
        // L selects long double.
        if (spec.modifier != Modifier::None && spec.modifier != Modifier::l && spec.modifier != Modifier::L) {
            m_failure = EINVAL;
            return false;
        }
        // A double stays a double: widening would quiet a signalling NaN.
        if (spec.modifier == Modifier::L)
            return FormatFloatingValue(conversion, spec, va_arg(*args, long double));
        return FormatFloatingValue(conversion, spec, va_arg(*args, double));
    }

    template <class Number>
    bool FormatFloatingValue(char conversion, const Spec& spec, Number value) {
        bool upper = conversion >= 'A' && conversion <= 'Z';
        char prefix[3];
        std::size_t prefixLength = 0;
        // signbit rather than a comparison with zero, so that -0.0 and negative NaNs keep their
        // minus sign.
        if (std::signbit(value) || spec.plus || spec.space)
            prefix[prefixLength++] = std::signbit(value) ? '-' : spec.plus ? '+' : ' ';

        if (!std::isfinite(value)) {
            std::string_view text = NonFiniteText(static_cast<double>(value), upper);
            // Zero filling is off here: "%06f" with infinity pads with blanks, as "   inf".
            Emit(spec, std::string_view(prefix, prefixLength), 0, false, text.size(), [&] { PutAscii(text); });
            return true;
        }

        // The C library formats the magnitude; sign, width and padding are ours.
        std::string cFormat = "%";
        if (spec.alt)
            cFormat += '#';
        int precision = spec.precision;
        // 13 hex digits hold the 52 mantissa bits of a double. Without a given precision, the C
        // library would print only as many digits as the value needs.
        if (precision < 0 && (conversion == 'a' || conversion == 'A'))
            precision = 13;
        if (precision >= 0)
            cFormat += "." + std::to_string(precision);
        if constexpr (std::is_same_v<Number, long double>)
            cFormat += 'L';
        cFormat += conversion;
        // The sign is already in the prefix, so the library gets the absolute value; otherwise a
        // minus would appear twice.
        std::string text = CFormat(cFormat.c_str(), std::fabs(value));
        std::string_view body = text;
        if (conversion == 'a' || conversion == 'A') {  // "0x" belongs before the zero padding
            // With the sign and "0x" both in the prefix, filling zeros land after them, as in
            // "-0x0001.8...". The letter's case comes from the library's text.
            prefix[prefixLength++] = body[0];
            prefix[prefixLength++] = body[1];
            body.remove_prefix(2);
        }
        Emit(spec, std::string_view(prefix, prefixLength), 0, true, LocaleTextLength(body),
             [&] { PutLocaleText(body); });
        return true;
    }

    template <class Number>
    static std::string CFormat(const char* format, Number value) {
        // Most numbers fit here. "%f" with 1e200 needs 208 characters, so the first call only
        // measures it and a second call writes it into a string with room for the terminator.
        char small[128];
        int length = std::snprintf(small, sizeof small, format, value);
        if (length < 0)
            return {};
        if (static_cast<std::size_t>(length) < sizeof small)
            return std::string(small, static_cast<std::size_t>(length));
        std::string large(static_cast<std::size_t>(length) + 1, '\0');
        std::snprintf(large.data(), large.size(), format, value);
        large.resize(static_cast<std::size_t>(length));
        return large;
    }

    // Text of either width with width and padding applied.
    template <class SourceT>
    bool EmitText(const Spec& spec, const SourceT* text, std::size_t length) {
        // Converting to char can fail, so the whole text is checked before any of it is written. A
        // character without a place in code page 1252 fails the call with EILSEQ, and the cast in
        // Transcode then never sees a negative result.
        if constexpr (std::is_same_v<CharT, char> && std::is_same_v<SourceT, wchar_t>) {
            for (std::size_t i = 0; i < length; ++i)
                if (platform::WideToCp1252(text[i]) < 0) {
                    m_failure = EILSEQ;
                    return false;
                }
        }
        // Each source character becomes exactly one output character, so the source length is also
        // the body length. The '0' flag applies to text too: "%05s" with "ab" gives "000ab".
        Emit(spec, {}, 0, true, length, [&] {
            for (std::size_t i = 0; i < length; ++i)
                Put(Transcode(text[i]));
        });
        return true;
    }

    // Lays out [blanks] prefix [zeros] body [blanks] within the width.
    template <class WriteBody>
    void Emit(const Spec& spec, std::string_view prefix, std::size_t zeros, bool zeroFill, std::size_t bodyLength,
              WriteBody writeBody) {
        // bodyLength must equal what writeBody puts out, or the field has the wrong width. For
        // "%08d" and -42 the total is 3, so five zeros go between the sign and the digits:
        // "-0000042". A '-' flag overrides '0' and puts blanks at the end.
        std::size_t width = static_cast<std::size_t>(spec.width);
        std::size_t total = prefix.size() + zeros + bodyLength;
        std::size_t padding = width > total ? width - total : 0;
        if (!spec.left && spec.zero && zeroFill) {
            zeros += padding;
            padding = 0;
        }
        if (!spec.left)
            Fill(' ', padding);
        PutAscii(prefix);
        Fill('0', zeros);
        writeBody();
        if (spec.left)
            Fill(' ', padding);
    }

    static CharT Transcode(char c) {
        if constexpr (std::is_same_v<CharT, wchar_t>)
            return platform::Cp1252ToWide(static_cast<unsigned char>(c));
        else
            return c;
    }
    static CharT Transcode(wchar_t c) {
        if constexpr (std::is_same_v<CharT, char>)
            return static_cast<char>(platform::WideToCp1252(c));
        else
            return c;
    }

    // Number text from the C library is in the locale's encoding (its decimal
    // point may be a multibyte character).
    static std::size_t LocaleTextLength(std::string_view text) {
        // Counts output characters, not bytes, by the same walk as PutLocaleText. A two-byte
        // decimal point counts as one wide character, which keeps the padding right.
        if constexpr (std::is_same_v<CharT, char>) {
            return text.size();
        } else {
            std::size_t count = 0;
            ForEachLocaleCharacter(text, [&](wchar_t) { ++count; });
            return count;
        }
    }
    void PutLocaleText(std::string_view text) {
        if constexpr (std::is_same_v<CharT, char>)
            PutAscii(text);
        else
            ForEachLocaleCharacter(text, [&](wchar_t c) { Put(c); });
    }
    template <class Visit>
    static void ForEachLocaleCharacter(std::string_view text, Visit visit) {
        std::mbstate_t state{};
        for (std::size_t i = 0; i < text.size();) {
            wchar_t c;
            // Errors come back as the two largest size_t values, so a result above the remaining
            // size catches both. The state is then cleared, since it is unspecified after an
            // invalid sequence, and taking one byte guarantees progress.
            std::size_t taken = std::mbrtowc(&c, text.data() + i, text.size() - i, &state);
            if (taken == 0 || taken > text.size() - i) {  // not decodable: take the byte as it is
                c = static_cast<unsigned char>(text[i]);
                taken = 1;
                state = {};
            }
            visit(c);
            i += taken;
        }
    }

    // Widens by a plain cast without a code page, which suits the signs, digits and fixed words
    // passed here.
    void PutAscii(std::string_view text) {
        for (char c : text)
            Put(static_cast<CharT>(c));
    }
    void Fill(CharT c, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i)
            Put(c);
    }
    void Put(CharT c) {
        if (m_count < m_capacity)
            m_out[m_count] = c;
        // Counts even what was not stored; this is how a call with capacity 0 measures the text.
        ++m_count;
    }

    CharT* m_out;
    std::size_t m_capacity;
    std::size_t m_count = 0;
    // EINVAL unless a formatter sets another code, so a format that breaks off needs no code of
    // its own.
    int m_failure = EINVAL;
};

template <class CharT>
int Format(CharT* out, std::size_t capacity, const CharT* format, va_list args) {
    if (!format) {
        errno = EINVAL;
        return -1;
    }
    va_list copy;
    // Where va_list is an array type, the parameter has decayed to a pointer and its address has
    // the wrong type for Run. A local copy has the true type, and the caller's list is not
    // advanced.
    va_copy(copy, args);
    int length = Engine<CharT>(out, capacity).Run(format, &copy);
    va_end(copy);
    return length;
}

// All or nothing: the buffer receives the whole text and its terminator, or becomes empty. With
// size 4, "abc" returns 3, while "abcd" leaves an empty string, returns -1 and sets ERANGE.
template <class CharT>
int FormatTerminated(CharT* buffer, std::size_t size, const CharT* format, va_list args) {
    if (!buffer || size == 0) {
        errno = EINVAL;
        return -1;
    }
    int length = Format(buffer, size - 1, format, args);
    if (length < 0 || static_cast<std::size_t>(length) >= size) {
        // A negative length means the engine has already set errno, which must not be overwritten.
        if (length >= 0)
            errno = ERANGE;
        buffer[0] = 0;
        return -1;
    }
    buffer[length] = 0;
    return length;
}

// Writes at most count characters plus a terminator. For "hello world" and size 8: count 5 leaves
// "hello" and _TRUNCATE leaves "hello w", both returning -1 without setting errno; count 20
// empties the buffer and sets ERANGE.
template <class CharT>
int FormatCounted(CharT* buffer, std::size_t size, std::size_t count, const CharT* format, va_list args) {
    if (!buffer || size == 0) {
        errno = EINVAL;
        return -1;
    }
    bool countFits = count == _TRUNCATE || count < size;
    // Leaves room for the terminator in every case: a count that fits is below size, and otherwise
    // the limit is size - 1.
    std::size_t limit = countFits && count != _TRUNCATE ? count : size - 1;
    int length = Format(buffer, limit, format, args);
    if (length < 0) {
        buffer[0] = 0;
        return -1;
    }
    // Text that fits succeeds even when count is larger than the buffer, so the ERANGE case
    // depends on the actual length.
    if (static_cast<std::size_t>(length) <= limit) {
        buffer[length] = 0;
        return length;
    }
    if (countFits) {
        buffer[limit] = 0;
        return -1;
    }
    buffer[0] = 0;
    errno = ERANGE;
    return -1;
}

}  // namespace

namespace platform {

// The raw form: it adds no terminator, and a result above the capacity means that the text was
// cut.
int FormatMsvc(char* out, std::size_t capacity, const char* format, va_list args) {
    return Format(out, capacity, format, args);
}

int FormatMsvc(wchar_t* out, std::size_t capacity, const wchar_t* format, va_list args) {
    return Format(out, capacity, format, args);
}

}  // namespace platform

// The template argument is written out because CharT cannot be deduced from nullptr. The result
// excludes the terminator, so a buffer needs one character more.
int _vscprintf(const char* format, va_list args) { return Format<char>(nullptr, 0, format, args); }

int _vscwprintf(const wchar_t* format, va_list args) { return Format<wchar_t>(nullptr, 0, format, args); }

int _scprintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int length = _vscprintf(format, args);
    va_end(args);
    return length;
}

int _scwprintf(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    int length = _vscwprintf(format, args);
    va_end(args);
    return length;
}

int vsprintf_s(char* buffer, std::size_t size, const char* format, va_list args) {
    return FormatTerminated(buffer, size, format, args);
}

// The size counts wchar_t elements, not bytes; the same holds for the other wide functions.
int vswprintf_s(wchar_t* buffer, std::size_t size, const wchar_t* format, va_list args) {
    return FormatTerminated(buffer, size, format, args);
}

int sprintf_s(char* buffer, std::size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int length = vsprintf_s(buffer, size, format, args);
    va_end(args);
    return length;
}

int swprintf_s(wchar_t* buffer, std::size_t size, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    int length = vswprintf_s(buffer, size, format, args);
    va_end(args);
    return length;
}

// With count 0 any non-empty text leaves an empty string and returns -1, while empty text returns
// 0.
int _vsnprintf_s(char* buffer, std::size_t size, std::size_t count, const char* format, va_list args) {
    return FormatCounted(buffer, size, count, format, args);
}

int _vsnwprintf_s(wchar_t* buffer, std::size_t size, std::size_t count, const wchar_t* format, va_list args) {
    return FormatCounted(buffer, size, count, format, args);
}

int _snprintf_s(char* buffer, std::size_t size, std::size_t count, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int length = _vsnprintf_s(buffer, size, count, format, args);
    va_end(args);
    return length;
}

int _snwprintf_s(wchar_t* buffer, std::size_t size, std::size_t count, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    int length = _vsnwprintf_s(buffer, size, count, format, args);
    va_end(args);
    return length;
}
