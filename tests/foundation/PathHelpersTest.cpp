/*
 * Pins down how the path functions treat paths whose only separator is '/': a drive letter or a
 * backslash is plain text. Most tests run a table of literal paths through one or more functions
 * and touch no file. The ResolveRelativePath tests build real folders in a ScratchFolder, because
 * that function's answer depends on which files exist. The last test compares GetModuleFolder with
 * what /proc reports for the running process.
 */
#include "foundation/PathHelpers.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/tests/win32/ScratchFolder.h"
#include "platform/win32/utf8.h"
#include "tests/support/PrintStrings.h"

namespace path_helpers_test {

TEST(PathHelpers, FileNameAndExtensionAreFoundAfterTheLastSeparator) {
    struct Case {
        const wchar_t* path;
        // Offset of the first character behind the last '/'. A path ending in '/' has an empty
        // name, so the offset equals its length: 8 for "/home/u/".
        int nameIndex;
        // Offset of the last dot in the file name, or -1 without one. In "file.tar.gz" it is 8,
        // the second dot, so only ".gz" counts as the extension.
        int extensionIndex;
        const wchar_t* withoutExtension;
        const wchar_t* folder;
    };
    const Case cases[] = {
        {L"/a.b/c", 5, -1, L"/a.b/c", L"/a.b/"},  // a '.' in a folder is no extension
        {L"file.tar.gz", 0, 8, L"file.tar", L""},
        {L"/home/u/trace.ovtrace", 8, 13, L"/home/u/trace", L"/home/u/"},
        {L"/home/u/", 8, -1, L"/home/u/", L"/home/u/"},
        {L"C:file.txt", 0, 6, L"C:file", L""},     // ':' and '\' are ordinary characters here
        {L"a\\b.c", 0, 3, L"a\\b", L""},
        {L".hidden", 0, 0, L"", L""},
        {L"", 0, -1, L"", L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindPathFileNameIndex(c.path), c.nameIndex) << c.path;
        // Compares addresses, not text: the result must point into the caller's own string, so it
        // lives only as long as that string does.
        EXPECT_EQ(FindPathFileName(c.path), c.path + c.nameIndex) << c.path;
        EXPECT_EQ(FindPathExtensionIndex(c.path), c.extensionIndex) << c.path;
        EXPECT_STREQ(FindPathExtension(c.path), c.extensionIndex < 0 ? L"" : c.path + c.extensionIndex) << c.path;
        EXPECT_STREQ(RemovePathExtension(c.path), c.withoutExtension) << c.path;
        EXPECT_STREQ(GetPathFolder(c.path), c.folder) << c.path;
        // RemovePathFileName edits its argument in place, so it gets a copy. What remains must
        // match GetPathFolder, which keeps the trailing '/'.
        CString cut = c.path;
        RemovePathFileName(cut);
        EXPECT_STREQ(cut, c.folder) << c.path;
    }
}

TEST(PathHelpers, SeparatorsRelativePathsAndTheAbsentLongPathPrefix) {
    struct Case {
        const wchar_t* path;
        const wchar_t* withSeparator;
        bool relative;
    };
    const Case cases[] = {
        {L"/a", L"/a/", false}, {L"/a/", L"/a/", false}, {L"a", L"a/", true},
        {L"", L"/", true},      {L"C:\\a", L"C:\\a/", true},
    };
    for (const Case& c : cases) {
        CString path = c.path;
        // Adds a '/' only where none ends the path. The empty path becomes "/", which turns a
        // relative path into the root, so callers must expect that.
        AppendPathSeparator(path);
        EXPECT_STREQ(path, c.withSeparator) << c.path;
        EXPECT_EQ(IsRelativePath(c.path), c.relative) << c.path;
    }

    // "\\?\" is Windows syntax; here it is part of a (relative) name.
    CString prefixed = L"\\\\?\\x";
    StripLongPathPrefix(prefixed);
    EXPECT_STREQ(prefixed, L"\\\\?\\x");
    EXPECT_STREQ(WithoutLongPathPrefix(L"/a/b"), L"/a/b");
}

TEST(PathHelpers, SplitPathKeepsTheRootAndJoinPathRebuildsThePath) {
    struct Case {
        const wchar_t* path;
        // The root is a component of its own, "/", which is how an absolute path stays
        // distinguishable from a relative one after splitting.
        std::vector<CString> components;
        const wchar_t* joined;
    };
    const Case cases[] = {
        {L"/a//b/", {L"/", L"a", L"b"}, L"/a/b"},
        {L"//server/share", {L"/", L"server", L"share"}, L"/server/share"},
        {L"a/b", {L"a", L"b"}, L"a/b"},
        {L"/", {L"/"}, L"/"},
        {L"", {}, L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SplitPath(c.path), c.components) << c.path;
        // Joins the expected components rather than SplitPath's output, so each function is judged
        // alone. Doubled and trailing separators do not survive the round trip: "/a//b/" comes
        // back as "/a/b".
        EXPECT_STREQ(JoinPath(c.components), c.joined) << c.path;
    }
    // A component that already ends with '/' gets no second one.
    EXPECT_STREQ(JoinPath({L"/home/u/", L"x", L"y"}), L"/home/u/x/y");
}

TEST(PathHelpers, CanonicalizePathResolvesDotsAndStopsAtTheRoot) {
    struct Case {
        const wchar_t* path;
        const wchar_t* expected;
    };
    // A trailing '/' is kept when something is left before it, as in "/a/../b/" giving "/b/". A
    // ".." with nothing to remove is dropped even in a relative path, so "../x" becomes "x".
    const Case cases[] = {
        {L"a/b/../c", L"a/c"},
        {L"/a/../b/", L"/b/"},
        {L"/a/./b/./c", L"/a/b/c"},
        {L"//srv/share/x", L"/srv/share/x"},
        {L"a/", L"a/"},
        {L"..", L""},
        {L"../x", L"x"},
        // ".." never climbs above the root: a link cannot leave it for another tree
        {L"/a/../../b", L"/b"},
        {L"/home/u/../../../../etc/x", L"/etc/x"},
        {L"/..", L"/"},
        {L"/../", L"/"},
        // an empty result stays empty instead of turning into the root
        {L"../", L""},
        {L"./", L""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(CanonicalizePath(c.path), c.expected) << c.path;
}

TEST(PathHelpers, ResolveRelativePathUsesTheBaseFolderAndFallsBackToTheFileName) {
    ScratchFolder scratch;
    std::filesystem::create_directories(scratch.Path() / "traces" / "sub");
    std::filesystem::create_directories(scratch.Path() / "other");
    // The base file itself is never created here; its path alone tells where relative links start.
    const CString base = (scratch / "traces/main.ovtrace").c_str();
    // Two files share the name linked.ovtrace, one in sub and one beside the base. The returned
    // path therefore shows whether the link was followed or the fallback was used.
    const CString linked = scratch.MakeFile("traces/sub/linked.ovtrace").c_str();
    const CString sibling = scratch.MakeFile("traces/linked.ovtrace").c_str();
    const CString elsewhere = scratch.MakeFile("other/x.ovtrace").c_str();

    struct Case {
        const wchar_t* path;
        CString expected;
    };
    const Case cases[] = {
        {L"sub/linked.ovtrace", linked},
        {L"./sub/../sub/linked.ovtrace", linked},
        {L"../other/x.ovtrace", elsewhere},
        {elsewhere, elsewhere},                    // an absolute path stays
        {L"gone/linked.ovtrace", sibling},         // missing: the file name beside the base
        {L"/no/such/folder/linked.ovtrace", sibling},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(ResolveRelativePath(base, c.path), c.expected) << platform::WideToUtf8(c.path);

}

TEST(PathHelpers, ResolveRelativePathNeverClimbsOutOfTheRootIntoTheCurrentFolder) {
    // Were ".." to remove the root, the link would turn into a relative path
    // and open a file of the same name in the process's current folder.
    ScratchFolder scratch;
    std::filesystem::create_directories(scratch.Path() / "traces");
    std::filesystem::create_directories(scratch.Path() / "cwd");
    scratch.MakeFile("cwd/unrelated.ovtrace");
    const CString base = (scratch / "traces/main.ovtrace").c_str();
    CString climbing;
    // Forty steps up are meant to be more than the scratch folder is deep, so the link is pushed
    // against the root.
    for (int i = 0; i < 40; ++i)
        climbing += L"../";

    // The current folder belongs to the whole process, so it is put back before the result is
    // checked and before the scratch folder goes away.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(scratch.Path() / "cwd");
    const CString resolved = ResolveRelativePath(base, climbing + L"unrelated.ovtrace");
    std::filesystem::current_path(previous);
    // The expected file does not exist either: when the link leads nowhere, the name beside the
    // base is returned without needing a file there.
    EXPECT_STREQ(resolved, (scratch / "traces/unrelated.ovtrace").c_str());
}

TEST(PathHelpers, GetParentFolderCutsTheFileNameAndCanonicalises) {
    struct Case {
        const wchar_t* path;
        const wchar_t* expected;
    };
    // The result has no trailing '/' unless it is the root itself. A path that ends in '/' has an
    // empty file name, so "/opt/./orvalen/" yields "/opt/orvalen" and not "/opt".
    const Case cases[] = {
        {L"/opt/orvalen/bin/orvalen", L"/opt/orvalen/bin"},
        {L"/opt/orvalen/bin/../lib/x.so", L"/opt/orvalen/lib"},
        {L"/opt/./orvalen/", L"/opt/orvalen"},
        {L"/orvalen", L"/"},
        {L"orvalen", L""},
        {L"/../a/./b", L"/a"},
        {L"a/../../b/c", L"b"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(GetParentFolder(c.path), c.expected) << platform::WideToUtf8(c.path);

    // Beyond the shell's MAX_PATH the same: native paths have no such limit.
    const CString deep(L'd', MAX_PATH);
    EXPECT_STREQ(GetParentFolder(L"/" + deep + L"/./x/../file"), L"/" + deep);
    EXPECT_STREQ(GetParentFolder(L"/" + deep + L"/" + deep + L"/../file"), L"/" + deep);
}

TEST(PathHelpers, GetModuleFolderIsTheFolderOfTheRunningProgram) {
    // On Linux this link names the executable of the calling process, which gives an expected
    // value independent of the function under test.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_STREQ(GetModuleFolder(nullptr), platform::Utf8ToWide(program.parent_path().string()).c_str());
}

}  // namespace path_helpers_test
