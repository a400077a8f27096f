/*
 * Runs table-driven checks of three helpers: one renumbers a name in place, one picks a field out
 * of a string resource, and one asks whether a path is a read-only file. The first two need only
 * their tables, while the last builds real files in a temporary folder and removes them
 * afterwards.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "foundation/NameHelpers.h"
#include "resources/resource.h"
#include "tests/support/PrintStrings.h"

namespace name_helpers_test {

namespace fs = std::filesystem;

TEST(NameHelpers, SetNumberSuffixReplacesOnlyABracketedNumberAtTheEnd) {
    struct Case {
        const wchar_t* name;
        int n;
        const wchar_t* expected;
    };
    // Only digits in brackets at the end count as a number, so "Signal (2a)" gains a second
    // suffix. Spaces around the name and before the bracket go, yet the separating space stays
    // even when nothing precedes it: "(5)" with 6 gives " (6)".
    const Case cases[] = {
        {L"Signal (2)", 3, L"Signal (3)"},
        {L"Signal", 3, L"Signal (3)"},
        {L"Signal ()", 3, L"Signal () (3)"},
        {L"  Signal  (12)  ", 7, L"Signal (7)"},
        {L"Signal(4)", 5, L"Signal (5)"},
        {L"Signal (2a)", 3, L"Signal (2a) (3)"},
        {L"Signal (-2)", 3, L"Signal (-2) (3)"},
        {L"Signal (1) x", 2, L"Signal (1) x (2)"},
        {L"(1) (2)", 9, L"(1) (9)"},
        {L"(5)", 6, L" (6)"},
        {L"", 1, L" (1)"},
        {L"Signal )", 2, L"Signal ) (2)"},
    };
    for (const Case& c : cases) {
        CString name = c.name;
        SetNumberSuffix(name, c.n);
        EXPECT_EQ(name, c.expected) << "from \"" << CStringA(c.name).GetString() << "\"";
    }
}

TEST(NameHelpers, LoadStringFieldGivesTrimmedFieldsAndEmptyBeyondThem) {
    struct Case {
        UINT id;
        int index;
        const wchar_t* expected;
    };
    // Index 15 still yields text and 16 is past the end; that, a negative index and an unknown id
    // all give an empty string.
    const Case cases[] = {
        {IDS_TIME_FORMAT_PATTERNS, 0, L"%x  %X"},
        {IDS_TIME_FORMAT_PATTERNS, 1, L"%x  %X.%ms"},
        {IDS_TIME_FORMAT_PATTERNS, 4, L"%X"},
        {IDS_TIME_FORMAT_PATTERNS, 15, L"%s.%ms%µs%ns"},
        {IDS_TIME_FORMAT_PATTERNS, 16, L""},
        {IDS_TIME_FORMAT_PATTERNS, -1, L""},
        {0xFFF0, 0, L""},  // no such string
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoadStringField(c.id, c.index), c.expected) << "field " << c.index;
}

TEST(NameHelpers, IsFileReadOnlyOnlyForExistingReadOnlyFiles) {
    std::string pattern = (fs::temp_directory_path() / "orvalen-readonly-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path folder = pattern;
    const fs::path writable = folder / "writable.txt";
    const fs::path readOnly = folder / "read-only.txt";
    const fs::path readOnlyFolder = folder / "read-only-folder";
    // Each temporary stream closes at the end of its statement, so the contents are written before
    // chmod removes write permission.
    std::ofstream(writable) << "x";
    std::ofstream(readOnly) << "x";
    ::chmod(readOnly.c_str(), 0444);
    fs::create_directory(readOnlyFolder);
    ::chmod(readOnlyFolder.c_str(), 0555);

    // The path is an owning string because wstring() returns a temporary.
    struct Case {
        std::wstring path;
        bool expected;
    };
    const Case cases[] = {
        {L"", false},
        {writable.wstring(), false},
        {readOnly.wstring(), true},
        {readOnlyFolder.wstring(), false},
        {(folder / "missing.txt").wstring(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsFileReadOnly(c.path.c_str()), c.expected) << fs::path(c.path).string();
    // Null is checked apart from the table, since a std::wstring cannot be built from a null
    // pointer.
    EXPECT_FALSE(IsFileReadOnly(nullptr));

    ::chmod(readOnlyFolder.c_str(), 0755);
    std::error_code ignored;
    // The error_code overload keeps a failed cleanup from throwing.
    fs::remove_all(folder, ignored);
}

}  // namespace name_helpers_test
