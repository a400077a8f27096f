/*
 * Holds SplitCommandLine to the Windows quoting rules with one table of parameter strings and the
 * arguments expected from each.
 */
#include "platform/shell/command_line.h"

#include <gtest/gtest.h>

namespace shell_platform_command_line_test {

using platform::shell::SplitCommandLine;

namespace {

struct SplitCase {
    const wchar_t* parameters;
    std::vector<std::wstring> arguments;
};

TEST(CommandLineTest, ParametersSplitByTheWindowsRules) {
    // Backslashes matter only before a quote: two give one and the quote delimits, three give one
    // and a literal quote. A doubled quote inside quotes stands for one. Shell characters such as
    // $ and | stay ordinary text.
    const SplitCase cases[] = {
        {L"", {}},
        {L"  \t ", {}},
        {L"a b\tc", {L"a", L"b", L"c"}},
        {L"\"two words\" next", {L"two words", L"next"}},
        {L"pre\"fix mid\"post", {L"prefix midpost"}},
        {L"\"\"", {L""}},
        {L"\"say \"\"hi\"\"\"", {L"say \"hi\""}},
        {L"a\\\\b c\\", {L"a\\\\b", L"c\\"}},
        {L"\\\"quoted\\\"", {L"\"quoted\""}},
        {L"\"dir\\\\\" x", {L"dir\\", L"x"}},
        {L"\\\\\\\"a", {L"\\\"a"}},
        {L"\"unclosed tail", {L"unclosed tail"}},
        {L"$(touch x) `id` a;b|c -x", {L"$(touch", L"x)", L"`id`", L"a;b|c", L"-x"}},
        {L"\"file:///help/page.html?language=en&target=x\"", {L"file:///help/page.html?language=en&target=x"}},
    };
    for (const SplitCase& c : cases)
        EXPECT_EQ(SplitCommandLine(c.parameters), c.arguments) << "parameters: " << testing::PrintToString(std::wstring(c.parameters));
}

}  // namespace

}  // namespace shell_platform_command_line_test
