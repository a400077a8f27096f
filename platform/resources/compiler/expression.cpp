/*
 * Integer expressions are computed while the tokens are read, with no syntax tree in between. An
 * entry point picks value or condition syntax, then control descends through Binary, one level of
 * precedence per call, to Unary and Primary, which read the operands. The token vector is held by
 * reference and must outlive the object. Only the object's own position moves, so a caller that
 * goes on parsing has to fetch Position() afterwards. Value syntax keeps operator results within
 * 32 bits unsigned, while condition syntax computes in signed 64 bits.
 */
#include "platform/resources/compiler/expression.h"

#include "platform/resources/compiler/symbols.h"

namespace platform::rc {
namespace {

// Binary operators by precedence level, loosest first. Resource values use the
// levels marked true in kValueLevels; #if conditions use all of them.
const std::vector<std::vector<const char*>> kLevels = {
    {"||"}, {"&&"}, {"|"}, {"^"}, {"&"}, {"==", "!="}, {"<", ">", "<=", ">="}, {"<<", ">>"}, {"+", "-"}, {"*", "/", "%"},
};
// Runs parallel to kLevels by index, so a level inserted in one needs its entry in the other.
// ParseStyle also starts at a fixed index, 4, which has to stay the level just below '|'.
constexpr bool kValueLevels[] = {false, false, true, false, true, false, false, false, true, true};

}  // namespace

ExpressionParser::ExpressionParser(const std::vector<Token>& tokens, std::size_t position, UnknownIdentifiers unknown)
    : m_tokens(tokens), m_at(position), m_unknown(unknown) {}

std::uint32_t ExpressionParser::ParseValue(bool* isLong) {
    m_conditionSyntax = false;
    // Primary sets this at any number with a suffix, so 1 + 2L is long as a whole. Clearing it
    // keeps an earlier call on the same object from showing through.
    m_sawLong = false;
    auto value = static_cast<std::uint32_t>(Binary(0));
    if (isLong)
        *isLong = m_sawLong;
    return value;
}

std::int64_t ExpressionParser::ParseCondition() {
    m_conditionSyntax = true;
    return Binary(0);
}

// Terms apply from left to right on top of base. With base WS_CHILD | WS_VISIBLE (0x50000000),
// "NOT WS_VISIBLE | 2" first clears 0x10000000 and then sets 2, giving 0x40000002.
std::uint32_t ExpressionParser::ParseStyle(std::uint32_t base) {
    m_conditionSyntax = false;
    std::uint32_t style = base;
    while (true) {
        // NOT has to be taken before Binary runs: Unary would read it as a bitwise complement, and
        // the term would then set bits instead of clearing them.
        bool clear = Peek().IsKeyword("NOT");
        if (clear)
            Take();
        // A term binds tighter than '|': the levels below it.
        auto term = static_cast<std::uint32_t>(Binary(4));
        style = clear ? style & ~term : style | term;
        if (!Peek().IsPunct("|"))
            return style;
        Take();
    }
}

std::int64_t ExpressionParser::Binary(int level) {
    if (level == static_cast<int>(kLevels.size()))
        return Unary();
    // A level outside value syntax is passed through, so its operator is never taken. In "1 << 2"
    // the value ends after 1 and the caller finds "<<" as the next token.
    if (!m_conditionSyntax && !kValueLevels[level])
        return Binary(level + 1);
    // The left operand comes from the next tighter level and the loop folds in further operators
    // of this level, which makes them left-associative: 10 - 3 - 2 is 5.
    std::int64_t left = Binary(level + 1);
    while (true) {
        const char* op = nullptr;
        for (const char* candidate : kLevels[level])
            if (Peek().IsPunct(candidate))
                op = candidate;
        if (!op)
            return left;
        const Token& where = Take();
        std::int64_t right = Binary(level + 1);
        std::string o = op;
        if ((o == "/" || o == "%") && right == 0)
            throw CompileError(where.where, "division by zero");
        // Shift counts are masked to 0-63 because shifting a 64-bit value by 64 or more is
        // undefined; a count of 65 shifts by 1.
        if (o == "||") left = left || right;
        else if (o == "&&") left = left && right;
        else if (o == "|") left |= right;
        else if (o == "^") left ^= right;
        else if (o == "&") left &= right;
        else if (o == "==") left = left == right;
        else if (o == "!=") left = left != right;
        else if (o == "<") left = left < right;
        else if (o == ">") left = left > right;
        else if (o == "<=") left = left <= right;
        else if (o == ">=") left = left >= right;
        else if (o == "<<") left <<= (right & 63);
        else if (o == ">>") left >>= (right & 63);
        else if (o == "+") left += right;
        else if (o == "-") left -= right;
        else if (o == "*") left *= right;
        else if (o == "/") left /= right;
        else left %= right;
        // Wraps after every step, so later operators see an unsigned 32-bit operand: (2 - 3) / 2
        // is 0xFFFFFFFF / 2, which is 0x7FFFFFFF and not 0.
        if (!m_conditionSyntax)
            left = static_cast<std::uint32_t>(left);
    }
}

std::int64_t ExpressionParser::Unary() {
    if (Peek().IsPunct("-")) {
        Take();
        return -Unary();
    }
    if (Peek().IsPunct("+")) {
        Take();
        return Unary();
    }
    // In a value NOT is another spelling of ~. In a condition it is an ordinary identifier and
    // goes on to Primary.
    if (Peek().IsPunct("~") || (!m_conditionSyntax && Peek().IsKeyword("NOT"))) {
        Take();
        std::int64_t value = ~Unary();
        return m_conditionSyntax ? value : static_cast<std::uint32_t>(value);
    }
    if (m_conditionSyntax && Peek().IsPunct("!")) {
        Take();
        return !Unary();
    }
    return Primary();
}

std::int64_t ExpressionParser::Primary() {
    const Token& token = Take();
    switch (token.kind) {
        case TokenKind::Number:
            m_sawLong = m_sawLong || token.isLong;
            return token.number;
        case TokenKind::Identifier: {
            // Known symbols are looked up first; the policy for unknown identifiers applies only
            // to names that are not among them.
            if (auto value = BuiltinSymbol(token.text))
                return *value;
            if (m_unknown == UnknownIsZero)
                return 0;
            throw CompileError(token.where, "unknown symbol " + token.text);
        }
        case TokenKind::Punct:
            if (token.text == "(") {
                // Parentheses start again at the loosest level but keep the current syntax, so a
                // NOT inside them is a complement even within a style.
                std::int64_t value = Binary(0);
                // token still refers to the opening parenthesis, so the error points there and not
                // at the place where the closing one was missed.
                if (!Take().IsPunct(")"))
                    throw CompileError(token.where, "missing ')'");
                return value;
            }
            [[fallthrough]];
        default:
            throw CompileError(token.where, token.kind == TokenKind::End ? "expression expected at end of file"
                                                                         : "expression expected before '" + token.text + "'");
    }
}

}  // namespace platform::rc
