/*
 * Walks the text once, building one argument per turn of the outer loop and judging each run of
 * backslashes by the character after it.
 */
#include "platform/shell/command_line.h"

namespace platform::shell {

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

}  // namespace

std::vector<std::wstring> SplitCommandLine(std::wstring_view text) {
    std::vector<std::wstring> arguments;
    std::size_t i = 0;
    while (true) {
        while (i < text.size() && IsBlank(text[i]))
            ++i;
        if (i >= text.size())
            return arguments;
        // Pushed even when it stays empty, so "" yields an empty argument. A quote that never
        // closes runs to the end of the text.
        std::wstring argument;
        bool quoted = false;
        while (i < text.size() && (quoted || !IsBlank(text[i]))) {
            if (text[i] == L'\\') {
                std::size_t slashes = 0;
                while (i < text.size() && text[i] == L'\\') {
                    ++slashes;
                    ++i;
                }
                // An even run leaves the quote for the next turn to act on: \\"a b" gives \a b. An
                // odd run consumes it as text.
                if (i < text.size() && text[i] == L'"') {
                    argument.append(slashes / 2, L'\\');
                    if (slashes % 2 == 1) {
                        argument += L'"';
                        ++i;
                    }
                } else {
                    argument.append(slashes, L'\\');
                }
            } else if (text[i] == L'"') {
                // "a""b" gives a"b, and the quoted part stays open after the pair.
                if (quoted && i + 1 < text.size() && text[i + 1] == L'"') {
                    argument += L'"';
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                argument += text[i++];
            }
        }
        arguments.push_back(std::move(argument));
    }
}

}  // namespace platform::shell
