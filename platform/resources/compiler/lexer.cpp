/*
 * Script text becomes tokens in one forward scan, one token for each call of Next. Next lets
 * SkipSpace pass blanks, comments and joined lines, chooses a reader by the first character, and
 * stamps the result with the line and layout flags found before reading. The readers share the
 * position in the text, while the line count moves only in SkipSpace, since no token spans lines.
 * At the end of the text every further call returns an End token.
 */
#include "platform/resources/compiler/lexer.h"

#include <cctype>
#include <cstring>
#include <strings.h>

#include "platform/win32/utf8.h"

namespace platform::rc {
namespace {

// The cast matters for bytes of 0x80 and above: where char is signed they are negative, and
// std::isalpha is undefined for such values.
bool IsIdentifierStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

int HexValue(wchar_t c) {
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;
}

// Resolves the escapes the scripts use: \n \r \t \a \\ \" \0-\777 (octal) and
// \x with up to four hexadecimal digits. Others keep their backslash.
std::wstring ResolveEscapes(const std::wstring& raw) {
    std::wstring out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        wchar_t c = raw[i];
        // A backslash at the very end has nothing to escape and stays as it is.
        if (c != L'\\' || i + 1 == raw.size()) {
            out += c;
            continue;
        }
        wchar_t e = raw[++i];
        switch (e) {
            case L'n': out += L'\n'; break;
            case L'r': out += L'\r'; break;
            case L't': out += L'\t'; break;
            case L'a': out += L'\a'; break;
            case L'\\': out += L'\\'; break;
            case L'"': out += L'"'; break;
            case L'x': {
                unsigned value = 0;
                int digits = 0;
                // Looks one character ahead before consuming it, so the first character that is no
                // digit stays in the text. The limit of four makes \x00412 an 'A' (0x41) followed
                // by '2'.
                while (digits < 4 && i + 1 < raw.size() && HexValue(raw[i + 1]) >= 0)
                    value = value * 16 + static_cast<unsigned>(HexValue(raw[++i])), ++digits;
                out += digits ? static_cast<wchar_t>(value) : L'x';
                break;
            }
            default:
                // At most three octal digits are used: \101 is 65, 'A', and in \1011 the last 1 is
                // a character of its own.
                if (e >= L'0' && e <= L'7') {
                    unsigned value = static_cast<unsigned>(e - L'0');
                    for (int digits = 1; digits < 3 && i + 1 < raw.size() && raw[i + 1] >= L'0' && raw[i + 1] <= L'7';
                         ++digits)
                        value = value * 8 + static_cast<unsigned>(raw[++i] - L'0');
                    out += static_cast<wchar_t>(value);
                } else {
                    out += L'\\';
                    out += e;
                }
        }
    }
    return out;
}

}  // namespace

bool Token::IsKeyword(const char* keyword) const {
    // The kind is tested as well, so a quoted "BEGIN" is never taken for the keyword.
    return kind == TokenKind::Identifier && strcasecmp(text.c_str(), keyword) == 0;
}

Lexer::Lexer(std::string text, std::string fileName) : m_text(std::move(text)), m_file(std::move(fileName)) {
    if (m_text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        m_at = 3;
}

void Lexer::Fail(const std::string& message) const { throw CompileError({m_file, m_line}, message); }

void Lexer::SkipSpace(bool& newLine, bool& space) {
    while (m_at < m_text.size()) {
        char c = m_text[m_at];
        if (c == '\n') {
            ++m_line;
            ++m_at;
            newLine = space = true;
        } else if (c == '\\' && m_text.compare(m_at, 2, "\\\n") == 0) {  // line continuation
            ++m_line;
            m_at += 2;
            // A joined line counts for the line number but leaves newLine alone, so the next token
            // still belongs to the line before.
            space = true;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++m_at;
            space = true;
        } else if (m_text.compare(m_at, 2, "//") == 0) {
            // The newline itself is left for the next round of the loop, which then counts it and
            // sets newLine.
            while (m_at < m_text.size() && m_text[m_at] != '\n')
                ++m_at;
        } else if (m_text.compare(m_at, 2, "/*") == 0) {
            std::size_t end = m_text.find("*/", m_at + 2);
            if (end == std::string::npos)
                Fail("unterminated comment");
            // Lines are counted only once the end is found, so the error for an unterminated
            // comment names the line on which it opens.
            for (std::size_t i = m_at; i < end; ++i)
                m_line += m_text[i] == '\n';
            m_at = end + 2;
            // A block comment acts as a space even when it spans lines: newLine is not set by the
            // line breaks inside it.
            space = true;
        } else {
            return;
        }
    }
}

Token Lexer::Next() {
    // Set before the first token only, because no newline precedes the first line of the text.
    bool newLine = m_atLineStart, space = false;
    m_atLineStart = false;
    SkipSpace(newLine, space);
    Token token;
    token.startsLine = newLine;
    token.spaceBefore = space;
    token.where = {m_file, m_line};
    if (m_at >= m_text.size()) {
        token.kind = TokenKind::End;
        // End counts as starting a line, so the end of a line can be found by startsLine alone, on
        // the last line too.
        token.startsLine = true;
        return token;
    }
    char c = m_text[m_at];
    Token read;
    // Has to come before the identifier test, which would take the L as a name. Only a quote
    // directly after it makes a wide string; LTEXT goes on to the identifier branch.
    if ((c == 'L' || c == 'l') && m_at + 1 < m_text.size() && m_text[m_at + 1] == '"') {
        ++m_at;
        read = ReadString(true);
    } else if (IsIdentifierStart(c)) {
        std::size_t start = m_at;
        while (m_at < m_text.size() && IsIdentifierChar(m_text[m_at]))
            ++m_at;
        read.kind = TokenKind::Identifier;
        read.text = m_text.substr(start, m_at - start);
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
        read = ReadNumber();
    } else if (c == '"') {
        read = ReadString(false);
    } else {
        static const char* const kTwoCharacter[] = {"==", "!=", "<=", ">=", "&&", "||", "<<", ">>"};
        read.kind = TokenKind::Punct;
        read.text = std::string(1, c);
        for (const char* op : kTwoCharacter)
            if (m_text.compare(m_at, 2, op) == 0)
                read.text = op;
        // Testing the first character is enough for the two-character operators too, as each of
        // them begins with a character from this list.
        if (std::string("#,|&+-~(){}!*/%<>=^.;:").find(c) == std::string::npos)
            Fail(std::string("unexpected character '") + c + "'");
        m_at += read.text.size();
    }
    // The readers return a fresh token, so the layout and location noted before reading have to be
    // copied onto it.
    read.startsLine = token.startsLine;
    read.spaceBefore = token.spaceBefore;
    read.where = token.where;
    return read;
}

Token Lexer::ReadNumber() {
    Token token;
    token.kind = TokenKind::Number;
    std::size_t start = m_at;
    std::uint64_t value = 0;
    if (m_text.compare(m_at, 2, "0x") == 0 || m_text.compare(m_at, 2, "0X") == 0) {
        m_at += 2;
        std::size_t digits = 0;
        while (m_at < m_text.size() && std::isxdigit(static_cast<unsigned char>(m_text[m_at]))) {
            value = value * 16 + static_cast<std::uint64_t>(HexValue(static_cast<wchar_t>(m_text[m_at++])));
            ++digits;
            // Checked after each digit, so value is at most 0xFFFFFFFF before the next
            // multiplication and the 64-bit sum cannot overflow.
            if (value > 0xFFFFFFFFull)
                Fail("number too large");
        }
        if (digits == 0)
            Fail("hexadecimal number without digits");
    } else {
        // A leading zero does not mean octal here: 010 is ten.
        while (m_at < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text[m_at]))) {
            value = value * 10 + static_cast<std::uint64_t>(m_text[m_at++] - '0');
            if (value > 0xFFFFFFFFull)
                Fail("number too large");
        }
    }
    // strchr also finds the terminating zero of its list, so a zero byte in the text has to be
    // excluded separately.
    while (m_at < m_text.size() && std::strchr("LlUu", m_text[m_at]) && m_text[m_at] != '\0') {
        if (m_text[m_at] == 'L' || m_text[m_at] == 'l')
            token.isLong = true;
        ++m_at;
    }
    if (m_at < m_text.size() && IsIdentifierChar(m_text[m_at]))
        Fail("malformed number");
    token.number = static_cast<std::uint32_t>(value);
    token.text = m_text.substr(start, m_at - start);
    return token;
}

// A string runs to the next '"' that is not doubled ("" stands for one '"')
// and not escaped; it may not span lines.
Token Lexer::ReadString(bool wide) {
    Token token;
    token.kind = TokenKind::String;
    ++m_at;  // the opening quote
    std::string raw;
    while (true) {
        if (m_at >= m_text.size() || m_text[m_at] == '\n')
            Fail("unterminated string");
        char c = m_text[m_at++];
        // An escape is copied as a pair, so \" does not end the string, and the second backslash
        // of "a\\" does not escape the closing quote.
        if (c == '\\' && m_at < m_text.size() && m_text[m_at] != '\n') {
            raw += c;
            raw += m_text[m_at++];
        } else if (c == '"') {
            if (m_at < m_text.size() && m_text[m_at] == '"') {
                // A doubled quote is rewritten as an escaped one, which ResolveEscapes then turns
                // into a single '"'.
                raw += "\\\"";
                ++m_at;
            } else {
                break;
            }
        } else {
            raw += c;
        }
    }
    bool valid = true;
    // Conversion comes before the escapes, so \xE9 yields the character value 0xE9 and is not
    // taken for a byte of a UTF-8 sequence.
    token.string = ResolveEscapes(Utf8ToWide(raw, &valid));
    if (!valid)
        Fail("string is not valid UTF-8");
    // text only tells a wide string from a plain one; the content is in string.
    token.text = wide ? "L\"\"" : "\"\"";
    return token;
}

}  // namespace platform::rc
