// Tokens of a resource script: identifiers, numbers, strings and punctuation,
// with C and C++ comments skipped.
#pragma once

#include <cstdint>
#include <string>

#include "platform/resources/compiler/diagnostics.h"

namespace platform::rc {

enum class TokenKind { Identifier, Number, String, Punct, End };

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;         // identifier or punctuation; the spelling of a number
    std::uint32_t number = 0;
    bool isLong = false;      // a number with an L suffix
    std::wstring string;      // a string's value, escapes resolved
    bool startsLine = false;  // first token of its line (for directives)
    bool spaceBefore = false;
    SourceLocation where;

    bool Is(TokenKind k, const char* t) const { return kind == k && text == t; }
    bool IsPunct(const char* t) const { return Is(TokenKind::Punct, t); }
    // Keywords are not case-sensitive.
    bool IsKeyword(const char* keyword) const;
};

class Lexer {
public:
    // text: UTF-8, a leading byte-order mark is skipped.
    Lexer(std::string text, std::string fileName);

    Token Next();

private:
    void SkipSpace(bool& newLine, bool& space);
    Token ReadNumber();
    Token ReadString(bool wide);
    [[noreturn]] void Fail(const std::string& message) const;

    std::string m_text;
    std::size_t m_at = 0;
    int m_line = 1;
    bool m_atLineStart = true;
    std::string m_file;
};

}  // namespace platform::rc
