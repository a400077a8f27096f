// Integer expressions of resource scripts and of #if lines. Identifiers left
// after macro expansion are the Windows symbols the compiler knows (symbols.h).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/resources/compiler/lexer.h"

namespace platform::rc {

class ExpressionParser {
public:
    enum UnknownIdentifiers { UnknownIsError, UnknownIsZero };

    // tokens must end with an End token.
    ExpressionParser(const std::vector<Token>& tokens, std::size_t position, UnknownIdentifiers unknown);

    // A resource value: numbers, symbols, ( ), unary - ~ NOT, * / + - & |.
    // isLong (when given) tells whether a number in it had an L suffix.
    std::uint32_t ParseValue(bool* isLong = nullptr);

    // A style: terms joined by '|', starting from base; "NOT term" clears the
    // term's bits instead of setting them.
    std::uint32_t ParseStyle(std::uint32_t base);

    // A #if condition with C's operators and precedence.
    std::int64_t ParseCondition();

    std::size_t Position() const { return m_at; }

private:
    const Token& Peek() const { return m_tokens[m_at]; }
    const Token& Take() { return m_tokens[m_at < m_tokens.size() - 1 ? m_at++ : m_at]; }
    std::int64_t Primary();
    std::int64_t Unary();
    std::int64_t Binary(int level);

    const std::vector<Token>& m_tokens;
    std::size_t m_at;
    UnknownIdentifiers m_unknown;
    bool m_conditionSyntax = false;
    bool m_sawLong = false;
};

}  // namespace platform::rc
