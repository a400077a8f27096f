// The program's command line: the trace, the switches "delete" and
// "noTimeMerge" (the last switch decides) and the arguments that follow.
#include <gtest/gtest.h>

#include "tests/support/PrintStrings.h"

#include <vector>

#include "app/COrvalenCommandLineInfo.h"

namespace command_line_test {

namespace {

// Feeds argument lists to the framework's parser and compares what the info object then holds with
// a table of expected results. Parse makes a fresh info object for each list and copies its fields
// into a Parsed, so no case sees flags or extras left by another. The second test checks the
// prefix comparison directly, without a parse.
struct Parsed {
    int command;
    CString file;
    bool deleteOnClose;
    bool noTimeMerge;
    std::vector<CString> extras;
};

Parsed Parse(std::vector<const char*> args) {
    CWinApp app(L"Command line");
    // Parsing starts after element 0, where a program's own name stands; without this entry the
    // first real argument would be skipped.
    args.insert(args.begin(), "orvalen");
    AfxSetProgramArguments(static_cast<int>(args.size()), args.data());
    COrvalenCommandLineInfo info;
    app.ParseCommandLine(info);
    // Leaves no arguments set, so that code run after this call does not find this case's list.
    AfxSetProgramArguments(0, nullptr);
    return {info.m_nShellCommand, info.m_strFileName, info.m_deleteOnClose, info.m_noTimeMerge,
            info.m_extraArguments};
}

TEST(CommandLine, NamesTheTraceTheLastSwitchAndTheArgumentsAfterIt) {
    struct Case {
        std::vector<const char*> args;
        int command;
        const wchar_t* file;
        bool deleteOnClose;
        bool noTimeMerge;
        std::vector<CString> extras;
    };
    // The first argument that is not a switch becomes the file and later ones become extras in
    // their order: a.ovtrace, r.zrp, RIID:17 gives two extras. A switch may stand before or after
    // the file.
    const Case cases[] = {
        {{}, CCommandLineInfo::FileNew, L"", false, false, {}},
        {{"a.ovtrace"}, CCommandLineInfo::FileOpen, L"a.ovtrace", false, false, {}},
        {{"a.ovtrace", "/delete"}, CCommandLineInfo::FileOpen, L"a.ovtrace", true, false, {}},
        {{"-DELETE", "a.ovtrace"}, CCommandLineInfo::FileOpen, L"a.ovtrace", true, false, {}},
        // Every switch sets both flags afresh.
        {{"a.ovtrace", "/delete", "/noTimeMerge"}, CCommandLineInfo::FileOpen, L"a.ovtrace", false, true, {}},
        {{"a.ovtrace", "/delete", "/other"}, CCommandLineInfo::FileOpen, L"a.ovtrace", false, false, {}},
        {{"a.ovtrace", "r.zrp", "RIID:17"}, CCommandLineInfo::FileOpen, L"a.ovtrace", false, false,
         {L"r.zrp", L"RIID:17"}},
        {{"a.ovtrace", "r.zrp", "xmlRpcServerPort:8080", "5", "2"}, CCommandLineInfo::FileOpen, L"a.ovtrace", false,
         false, {L"r.zrp", L"xmlRpcServerPort:8080", L"5", L"2"}},
        // A full path is a file, not a switch.
        {{"/home/user/t.ovtrace", "-delete"}, CCommandLineInfo::FileOpen, L"/home/user/t.ovtrace", true, false, {}},
        // A switch outside the code page still parses (as a character the
        // code page lacks) and counts as neither flag.
        {{"a.ovtrace", "/delete", "/\xe2\x82\xac\xe4\xb8\x80"}, CCommandLineInfo::FileOpen, L"a.ovtrace", false,
         false, {}},
    };
    for (const Case& c : cases) {
        const Parsed parsed = Parse(c.args);
        // Calling back() on an empty vector is undefined, so the case without arguments gets a
        // label of its own.
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args.back());
        EXPECT_EQ(parsed.command, c.command);
        EXPECT_EQ(parsed.file, CString(c.file));
        EXPECT_EQ(parsed.deleteOnClose, c.deleteOnClose);
        EXPECT_EQ(parsed.noTimeMerge, c.noTimeMerge);
        EXPECT_EQ(parsed.extras, c.extras);
    }
}

// A text equal to the prefix has it; one that ends inside the prefix does not.
TEST(CommandLine, PortPrefixesCompareWithoutCaseAndAShortTextWhole) {
    EXPECT_TRUE(HasPrefixNoCase(L"XMLRPCSERVERPORT:80", kServerPortPrefix));
    EXPECT_TRUE(HasPrefixNoCase(L"xmlRpcServerPort:", kServerPortPrefix));
    EXPECT_FALSE(HasPrefixNoCase(L"xmlRpcServer", kServerPortPrefix));
    EXPECT_FALSE(HasPrefixNoCase(L"xmlRpcClientPort:1", kServerPortPrefix));
}

}  // namespace

}  // namespace command_line_test
