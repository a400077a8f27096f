// The command line: standard switches, the file to open, arguments that are
// not valid UTF-8 (their bytes kept), and what the program does with it.
#include "platform/tests/appframe/FrameworkFixture.h"

#include "platform/win32/utf8.h"

namespace appframe_platform_command_line_test {

using namespace frames_test;

namespace {

// Records every argument as the application hands it over.
class CRecordingInfo : public CCommandLineInfo {
public:
    // Switches arrive without their leading character, so "/" is put back for "-x" and "/x" alike.
    // The base call has to stay: it fills in the command, file name and flags that the tests read.
    void ParseParam(const TCHAR* pszParam, BOOL bFlag, BOOL bLast) override {
        seen.push_back(std::wstring(bFlag ? L"/" : L"") + pszParam + (bLast ? L" (last)" : L""));
        CCommandLineInfo::ParseParam(pszParam, bFlag, bLast);
    }
    std::vector<std::wstring> seen;
};

// Takes the arguments by value because it puts the program name in front of them. The program
// arguments are reset before returning, since the array they were set from ends with this call.
void Parse(CWinApp& app, std::vector<const char*> args, CRecordingInfo& info) {
    // Argument 0 is the program's name and never reaches ParseParam, so info.seen holds just the
    // arguments the caller listed.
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
    // The first file name wins, so "a.trace b.trace" opens a.trace. "/p" turns opening into
    // printing whether it stands before or after the file, an unknown switch changes nothing, and
    // a path that starts with "/" is still a file, not a switch.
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
        // Unknown switches and surplus file names are handed to ParseParam too, once for each
        // argument.
        EXPECT_EQ(info.seen.size(), c.args.size());
    }
    CRecordingInfo info;
        Parse(*m_app, {"/delete", "a.trace"}, info);
    EXPECT_EQ(info.seen, (std::vector<std::wstring>{L"/delete", L"a.trace (last)"}));
}

TEST_F(Framework, AnArgumentThatIsNotUtf8KeepsItsBytesAndItsFileOpens) {
    struct Case {
        std::vector<const char*> args;
        int command;
        std::string file;
        std::size_t seen;
    };
    // Three ways of not being UTF-8: a byte that occurs in no sequence, a lead byte with "(" where
    // its continuation belongs, and an encoded surrogate. The character after each hex escape is
    // no hex digit, which would otherwise be read as part of the escape.
    const Case cases[] = {
        {{"tr\xff.trace"}, CCommandLineInfo::FileOpen, "tr\xff.trace", 1},
        {{"bad\xc3(.trace", "good.trace"}, CCommandLineInfo::FileOpen, "bad\xc3(.trace", 2},
        {{"/p", "\xed\xa0\x80.trace"}, CCommandLineInfo::FilePrint, "\xed\xa0\x80.trace", 2},
    };
    for (const Case& c : cases) {
        CRecordingInfo info;
        Parse(*m_app, c.args, info);
        EXPECT_EQ(info.m_nShellCommand, c.command);
        EXPECT_EQ(info.m_strFileName, CString(platform::NativeToWide(c.file).c_str()));
        // The wide name must convert back to the very bytes given; a replacement character would
        // lose them and the file could not be found.
        EXPECT_EQ(platform::WideToNative(info.m_strFileName.GetString()), c.file);
        EXPECT_EQ(info.seen.size(), c.seen);
    }

    // The file of that name opens, beside a second argument of such bytes.
    const std::string name = "tr\xff\xfe.trace";
    const std::wstring path = File(name);
    const std::string native = (m_folder / name).string();
    CRecordingInfo open;
    // The first name is the one to open; the second, equally invalid, must neither replace it nor
    // stop the parsing.
    Parse(*m_app, {native.c_str(), "f-\xff\xfe.zrp"}, open);
    EXPECT_TRUE(m_app->ProcessShellCommand(open));
    ASSERT_EQ(m_app->GetOpenDocumentCount(), 1);
    POSITION position = m_template->GetFirstDocPosition();
    CDocument* document = m_template->GetNextDoc(position);
    EXPECT_EQ(std::wstring(document->GetPathName().GetString()), path);
    EXPECT_EQ(std::wstring(document->GetTitle().GetString()), platform::NativeToWide(name));
}

TEST_F(Framework, TheShellCommandOpensTheFileOrLeavesTheProgramToItsClient) {
    const std::string path = std::string(m_folder.string()) + "/a.trace";
    File("a.trace");
    CRecordingInfo open;
        Parse(*m_app, {path.c_str()}, open);
    EXPECT_TRUE(m_app->ProcessShellCommand(open));
    EXPECT_EQ(m_app->GetOpenDocumentCount(), 1);

    // No such file is made, so CTraceDoc::OnOpenDocument refuses it and the command fails. The
    // document opened before stays, which is why the count below is still 1.
    CRecordingInfo missing;
        Parse(*m_app, {(path + ".missing").c_str()}, missing);
    EXPECT_FALSE(m_app->ProcessShellCommand(missing));

    EXPECT_TRUE(AfxOleGetUserCtrl());
    // Under "/Automation" the command succeeds without opening anything and takes control away
    // from the user.
    CRecordingInfo automated;
        Parse(*m_app, {"/Automation"}, automated);
    EXPECT_TRUE(m_app->ProcessShellCommand(automated));
    EXPECT_FALSE(AfxOleGetUserCtrl());
    EXPECT_EQ(m_app->GetOpenDocumentCount(), 1);
    // User control is state of the whole process, so it is given back for the tests that follow.
    AfxOleSetUserCtrl(TRUE);
}

}  // namespace appframe_platform_command_line_test
