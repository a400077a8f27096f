// The command line: standard switches, the file to open, arguments that are
// not valid UTF-8, and what the program does with it.
#include "platform/tests/appframe/FrameworkFixture.h"

namespace appframe_platform_command_line_test {

using namespace frames_test;

namespace {

// Records every argument as the application hands it over.
class CRecordingInfo : public CCommandLineInfo {
public:
    void ParseParam(const TCHAR* pszParam, BOOL bFlag, BOOL bLast) override {
        seen.push_back(std::wstring(bFlag ? L"/" : L"") + pszParam + (bLast ? L" (last)" : L""));
        CCommandLineInfo::ParseParam(pszParam, bFlag, bLast);
    }
    std::vector<std::wstring> seen;
};

void Parse(CWinApp& app, std::vector<const char*> args, CRecordingInfo& info) {
    args.insert(args.begin(), "frames");
    AfxSetProgramArguments(static_cast<int>(args.size()), args.data());
    app.ParseCommandLine(info);
    AfxSetProgramArguments(0, nullptr);
}

}  // namespace

TEST_F(Framework, TheCommandLineNamesAFileAndStandardSwitches) {
    struct Case {
        std::vector<const char*> args;
        int command;
        const wchar_t* file;
        BOOL automated;
        BOOL embedded;
    };
    const Case cases[] = {
        {{}, CCommandLineInfo::FileNew, L"", FALSE, FALSE},
        {{"a.trace"}, CCommandLineInfo::FileOpen, L"a.trace", FALSE, FALSE},
        {{"-delete", "a.trace"}, CCommandLineInfo::FileOpen, L"a.trace", FALSE, FALSE},  // not a standard switch
        {{"a.trace", "b.trace"}, CCommandLineInfo::FileOpen, L"a.trace", FALSE, FALSE},
        {{"/Automation"}, CCommandLineInfo::FileNew, L"", TRUE, FALSE},
        {{"-EMBEDDING"}, CCommandLineInfo::FileNew, L"", FALSE, TRUE},
        {{"/dde"}, CCommandLineInfo::FileDDE, L"", FALSE, FALSE},
        {{"/p", "a.trace"}, CCommandLineInfo::FilePrint, L"a.trace", FALSE, FALSE},
        {{"/Unregserver"}, CCommandLineInfo::AppUnregister, L"", FALSE, FALSE},
        {{"\xc3\xa4.trace"}, CCommandLineInfo::FileOpen, L"\u00e4.trace", FALSE, FALSE},
        {{"/home/user/a.trace", "/p"}, CCommandLineInfo::FilePrint, L"/home/user/a.trace", FALSE, FALSE},
    };
    for (const Case& c : cases) {
        CRecordingInfo info;
        Parse(*m_app, c.args, info);
        EXPECT_EQ(info.m_nShellCommand, c.command) << c.args.size();
        EXPECT_EQ(info.m_strFileName, CString(c.file));
        EXPECT_EQ(info.m_bRunAutomated, c.automated);
        EXPECT_EQ(info.m_bRunEmbedded, c.embedded);
        EXPECT_EQ(info.seen.size(), c.args.size());
    }
    CRecordingInfo info;
        Parse(*m_app, {"/delete", "a.trace"}, info);
    EXPECT_EQ(info.seen, (std::vector<std::wstring>{L"/delete", L"a.trace (last)"}));
}

TEST_F(Framework, ACommandLineWithAnArgumentThatIsNotUtf8IsRefusedWhole) {
    // Neither the bad name nor the argument after it may become the file to open.
    for (std::vector<const char*> args : {std::vector<const char*>{"tr\xff.trace"},
                                          std::vector<const char*>{"bad\xc3(.trace", "good.trace"},
                                          std::vector<const char*>{"/p", "\xed\xa0\x80.trace"}}) {
        CRecordingInfo info;
        Parse(*m_app, args, info);
        EXPECT_TRUE(info.seen.empty());
        EXPECT_EQ(info.m_nShellCommand, CCommandLineInfo::FileNothing);
        EXPECT_TRUE(info.m_strFileName.IsEmpty());
        EXPECT_TRUE(m_app->ProcessShellCommand(info));
        EXPECT_EQ(m_app->GetOpenDocumentCount(), 0);
    }
}

TEST_F(Framework, TheShellCommandOpensTheFileOrLeavesTheProgramToItsClient) {
    const std::string path = std::string(m_folder.string()) + "/a.trace";
    File("a.trace");
    CRecordingInfo open;
        Parse(*m_app, {path.c_str()}, open);
    EXPECT_TRUE(m_app->ProcessShellCommand(open));
    EXPECT_EQ(m_app->GetOpenDocumentCount(), 1);

    CRecordingInfo missing;
        Parse(*m_app, {(path + ".missing").c_str()}, missing);
    EXPECT_FALSE(m_app->ProcessShellCommand(missing));

    EXPECT_TRUE(AfxOleGetUserCtrl());
    CRecordingInfo automated;
        Parse(*m_app, {"/Automation"}, automated);
    EXPECT_TRUE(m_app->ProcessShellCommand(automated));
    EXPECT_FALSE(AfxOleGetUserCtrl());
    EXPECT_EQ(m_app->GetOpenDocumentCount(), 1);
    AfxOleSetUserCtrl(TRUE);
}

}  // namespace appframe_platform_command_line_test
