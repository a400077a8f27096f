// The program options sheet and its User Interface page, run modally and
// driven through their messages while the sheet is up: the four image
// buttons leave the live settings as they were, settings files are exported
// and imported (a failed export keeps the old file), the page's apply, and a
// picture of the sheet.
#include <gtest/gtest.h>

#include "tests/support/PrintStrings.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

#include "app/COrvalenApp.h"
#include "app/settings/CIntegrationOptionPage.h"
#include "app/settings/CMiscOptionPage.h"
#include "app/settings/CProgramSettingsPropertySheet.h"
#include "foundation/ModuleVersion.h"
#include "foundation/StringTable.h"
#include "foundation/XmlString.h"
#include "foundation/gui/Folders.h"
#include "foundation/renderer/GraphEx.h"
#include "platform/commdlg/commdlg.h"
#include "platform/commdlg/dialog_answers.h"
#include "platform/user/messagebox.h"
#include "platform/user/simulate.h"
#include "platform/win32/utf8.h"
#include "resources/resource.h"
#include "services/app/ProgramSettings.h"
#include "tests/app/ProgramProfile.h"
#include "tests/support/PumpMessages.h"
#include "tests/support/ScopedUmask.h"
#include "tests/support/SharedFolder.h"
#include "tests/views/PictureFile.h"

namespace program_settings_sheet_test {

namespace {

namespace fs = std::filesystem;

// A document's view that records the hints it was updated with.
class CHintView : public CView {
public:
    std::vector<LPARAM> hints;
    void OnDraw(CDC*) override {}
    void OnUpdate(CView*, LPARAM hint, CObject*) override { hints.push_back(hint); }
};

class CPlainDoc : public CDocument {
    DECLARE_DYNCREATE(CPlainDoc)
};
IMPLEMENT_DYNCREATE(CPlainDoc, CDocument)

std::string Text(app::ProgramSettings& settings) {
    DM::XmlString writer(false);
    settings.WriteToFile(writer);
    return writer.GetText();
}

std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Box {
    std::wstring text;
    UINT type;
};

class ProgramSettingsSheet : public ::testing::Test {
protected:
    void SetUp() override {
        GraphEx_Init();
        for (int kind = 0; kind < kFolderKinds; ++kind)
            m_folders.push_back(GetDefaultFolder(static_cast<FolderKind>(kind)));
        m_app.SetRegistryKey(L"Vantreol");
        m_app.Profile().SetProfileName(L"Orvalen viewer");
        m_scratch = fs::temp_directory_path() / ("orvalen-options-" + std::to_string(::getpid()));
        fs::create_directories(m_scratch);
        platform::SetMessageBoxAnswerer([this](const platform::MessageBoxRequest& r) {
            if (r.dialog) {
                m_sheetWindow = r.dialog;
                test::PumpMessages();
                if (m_drive)
                    m_drive();
                return m_close;
            }
            boxes.push_back({r.text, r.type});
            return m_answer;
        });
        platform::SetFileDialogAnswerer([this](platform::FileDialogRequest& r) {
            dialogs.push_back(r);
            if (m_file.empty())
                return false;
            r.files = {platform::NativeToWide(m_file.native())};
            return true;
        });
    }
    void TearDown() override {
        platform::SetMessageBoxAnswerer(nullptr);
        platform::SetFileDialogAnswerer(nullptr);
        *app::ProgramSettings::Instance() = m_saved;
        for (int kind = 0; kind < kFolderKinds; ++kind)
            SetDefaultFolder(static_cast<FolderKind>(kind), m_folders[static_cast<std::size_t>(kind)]);
        std::error_code ignored;
        fs::remove_all(m_scratch, ignored);
        test::PumpMessages();
        GraphEx_Exit();
    }

    // Runs the sheet at the page; drive runs while it is up, then the sheet
    // ends with the button close names.
    void Run(int page, std::function<void()> drive, int close = IDCANCEL) {
        m_drive = std::move(drive);
        m_close = close;
        sheet = std::make_unique<CProgramSettingsPropertySheet>(nullptr, page);
        sheet->DoModal();
        sheet.reset();
        m_drive = nullptr;
    }
    CMiscOptionPage& Page() { return *static_cast<CMiscOptionPage*>(sheet->GetPage(0)); }
    HWND Control(int id) { return ::GetDlgItem(Page().m_hWnd, id); }
    bool Checked(int id) { return ::SendMessageW(Control(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
    void Click(int id) {
        ::SendMessageW(Control(id), BM_CLICK, 0, 0);
        test::PumpMessages();
    }
    void Press(UINT buttonId) {
        ::SendMessageW(m_sheetWindow, WM_COMMAND, MAKEWPARAM(buttonId, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(m_sheetWindow, buttonId)));
        test::PumpMessages();
    }
    void Apply() {
        sheet->PressButton(PSBTN_APPLYNOW);
        test::PumpMessages();
    }
    bool ApplyEnabled() { return ::IsWindowEnabled(::GetDlgItem(m_sheetWindow, ID_APPLY_NOW)) != FALSE; }
    // What the page's three settings controls show.
    std::vector<bool> Shown() {
        return {Checked(IDC_LARGE_ICONS), Checked(IDC_RIGHT_CLICK_MENU), Checked(IDC_SHADE_BETWEEN_CURSORS)};
    }
    MiscSettings& Misc() { return app::ProgramSettings::Instance()->GetMiscSettings(); }
    // Whether an export's file in the making is left in the chosen file's folder.
    bool PartialLeft() const {
        for (const auto& entry : fs::directory_iterator(m_file.parent_path()))
            if (entry.path().extension() == ".partial")
                return true;
        return false;
    }
    void WriteFile(const fs::path& file, const std::string& bytes) {
        std::ofstream out(file, std::ios::binary);
        out << bytes;
    }

    COrvalenApp m_app;
    std::unique_ptr<CProgramSettingsPropertySheet> sheet;
    std::vector<Box> boxes;
    std::vector<platform::FileDialogRequest> dialogs;
    int m_answer = IDYES;
    fs::path m_file;  // the file dialogs' choice; empty: cancelled
    fs::path m_scratch;
    HWND m_sheetWindow = nullptr;

private:
    app::ProgramSettings m_saved{*app::ProgramSettings::Instance()};
    std::vector<CString> m_folders;
    std::function<void()> m_drive;
    int m_close = IDCANCEL;
};

const char kImported[] =
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<settings>\r\n\t<misc>\r\n"
    "\t\t<LargeIcons>1</LargeIcons>\r\n\t\t<RightClickBehaviour>1</RightClickBehaviour>\r\n"
    "\t\t<ShadeBetweenCursors>1</ShadeBetweenCursors>\r\n\t</misc>\r\n"
    "\t<folder>\r\n\t\t<MiscPath>/tmp/orvalen-imported-misc/</MiscPath>\r\n\t</folder>\r\n</settings>";

TEST_F(ProgramSettingsSheet, ButtonsLeaveTheLiveGroupsAndMarkThePagesModified) {
    Misc().largeIcons = 1;
    Misc().rightClickBehaviour = 1;
    Misc().shadeBetweenCursors = true;
    app::ProgramSettings defaults;
    defaults.ResetAll();
    const std::vector<bool> resetShows = {defaults.GetMiscSettings().largeIcons != 0, false, false};
    // A file with every value of "misc" off.
    std::string offFile = kImported;
    for (std::size_t at = offFile.find(">1<"); at != std::string::npos; at = offFile.find(">1<"))
        offFile[at + 1] = '0';
    WriteFile(m_scratch / "in.ovsettings", offFile);
    const std::string before = Text(*app::ProgramSettings::Instance());

    struct Case {
        const char* name;
        UINT button;
        int answer;
        const char* file;  // the file dialog's choice
        std::vector<bool> shown;
        bool modified;
        std::size_t boxes;
    };
    const Case cases[] = {
        {"reset page", CProgramSettingsPropertySheet::kResetPageId, IDYES, "", resetShows, true, 0},
        {"reset all, no", CProgramSettingsPropertySheet::kResetAllId, IDNO, "", {true, true, true}, false, 1},
        {"reset all, yes", CProgramSettingsPropertySheet::kResetAllId, IDYES, "", resetShows, true, 1},
        {"import", CProgramSettingsPropertySheet::kImportId, IDYES, "in.ovsettings", {false, false, false}, true, 0},
        {"export", CProgramSettingsPropertySheet::kExportId, IDYES, "out.ovsettings", {false, true, true}, false, 0},
        {"import cancelled", CProgramSettingsPropertySheet::kImportId, IDYES, "", {true, true, true}, false, 0},
    };
    Run(0, [&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // The page shows the live values again, unmodified (export: small icons edited).
            Page().LoadFromSettings();
            if (c.button == CProgramSettingsPropertySheet::kExportId)
                Click(IDC_SMALL_ICONS);
            for (int i = 0; i < sheet->GetPageCount(); ++i)  // every page made so far
                if (CPropertyPage* page = sheet->GetPage(i); page->m_hWnd)
                    page->SetModified(FALSE);
            boxes.clear();
            m_answer = c.answer;
            m_file = *c.file ? m_scratch / c.file : fs::path();
            Press(c.button);
            EXPECT_EQ(Text(*app::ProgramSettings::Instance()), before);
            EXPECT_EQ(Shown(), c.shown);
            EXPECT_EQ(ApplyEnabled(), c.modified);
            ASSERT_EQ(boxes.size(), c.boxes);
            if (c.boxes) {
                EXPECT_EQ(boxes[0].text, LoadText(IDS_RESET_ALL_QUESTION).GetString());
                EXPECT_EQ(boxes[0].type & (MB_ICONMASK | MB_TYPEMASK), static_cast<UINT>(MB_ICONWARNING | MB_YESNO));
            }
        }
    });
    EXPECT_EQ(Text(*app::ProgramSettings::Instance()), before);
    // The export wrote the page's small icons, not the live large ones.
    EXPECT_NE(Bytes(m_scratch / "out.ovsettings").find("<LargeIcons>0</LargeIcons>"), std::string::npos);
    // The file dialogs: the settings folder's filter and extension, the save
    // dialog asking before overwriting.
    ASSERT_EQ(dialogs.size(), 3u);
    EXPECT_EQ(dialogs[0].defaultExtension, L"ovsettings");
    ASSERT_FALSE(dialogs[0].filters.empty());
    EXPECT_EQ(dialogs[0].filters[0].name, L"Orvalen Settings File (*.ovsettings)");
    EXPECT_TRUE(dialogs[1].save);
    EXPECT_TRUE(dialogs[1].flags & OFN_OVERWRITEPROMPT);
}

TEST_F(ProgramSettingsSheet, ExportRightAfterOpeningWritesThePageAndTheLiveValues) {
    Misc().largeIcons = 0;
    Misc().shadeBetweenCursors = true;
    app::ProgramSettings::Instance()->GetVisSettings().SetLabelBar(2);
    app::ProgramSettings::Instance()->GetVisSettings().SetUnitBar(true);
    m_file = m_scratch / "settings.ovsettings";
    WriteFile(m_file, "an older file");
    Run(0, [&] { Press(CProgramSettingsPropertySheet::kExportId); });

    DM::XmlString writer(true);
    app::ProgramSettings::Instance()->WriteToFile(writer);
    std::string expected = "\xEF\xBB\xBF";
    for (char c : writer.GetText())
        expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const std::string bytes = Bytes(m_file);
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(bytes.rfind("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<settings>\r\n\t<folder>\r\n", 0), 0u);
    EXPECT_NE(bytes.find("\t<misc>\r\n\t\t<LargeIcons>0</LargeIcons>\r\n\t\t<RightClickBehaviour>0</RightClickBehaviour>"
                         "\r\n\t\t<ShadeBetweenCursors>1</ShadeBetweenCursors>\r\n\t</misc>\r\n"),
              std::string::npos);
    EXPECT_NE(bytes.find("\t\t<LabelBar>2</LabelBar>\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("\t\t<UnitBar>1</UnitBar>\r\n\t</vis>\r\n</settings>"), std::string::npos);
    EXPECT_EQ(bytes.substr(bytes.size() - 11), "</settings>");
    EXPECT_FALSE(PartialLeft());
    // The one box: the save dialog's question before replacing the file, answered Yes.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(L"already exists"), std::wstring::npos);
}

TEST_F(ProgramSettingsSheet, ImportThenCancelAndFilesThatFail) {
    const std::string before = Text(*app::ProgramSettings::Instance());
    m_file = m_scratch / "in.ovsettings";
    WriteFile(m_file, kImported);
    Run(0, [&] {
        Press(CProgramSettingsPropertySheet::kImportId);
        EXPECT_EQ(Shown(), (std::vector<bool>{true, true, true}));
    });
    EXPECT_EQ(Text(*app::ProgramSettings::Instance()), before);
    // The folder table keeps the file's folder until the program ends.
    EXPECT_EQ(GetDefaultFolder(FOLDER_MISC), CString(L"/tmp/orvalen-imported-misc/"));
    EXPECT_TRUE(boxes.empty());

    // A file in an encoding the text file class cannot read: text 430.
    WriteFile(m_file, std::string("\x00\x00\xFE\xFF\x00\x00\x00<", 8));
    Run(0, [&] {
        Press(CProgramSettingsPropertySheet::kImportId);
        EXPECT_FALSE(ApplyEnabled());
    });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, LoadText(IDS_SETTINGS_IMPORT_FAILED).GetString());
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
    EXPECT_EQ(Text(*app::ProgramSettings::Instance()), before);

    // A write that fails part-way (the file size limit of the process stands
    // in for a full disk): text 431, the old file as it was, no partial file.
    boxes.clear();
    m_file = m_scratch / "kept.ovsettings";
    const std::string old = "an older settings file";
    WriteFile(m_file, old);
    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    auto* previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = previous;
    limited.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    Run(0, [&] { Press(CProgramSettingsPropertySheet::kExportId); });
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    ASSERT_EQ(boxes.size(), 2u);  // replace the file? yes; then the failure
    EXPECT_EQ(boxes[1].text, LoadText(IDS_SETTINGS_EXPORT_FAILED).GetString());
    EXPECT_EQ(boxes[1].type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
    EXPECT_EQ(Bytes(m_file), old);
    EXPECT_FALSE(PartialLeft());
    EXPECT_EQ(Text(*app::ProgramSettings::Instance()), before);
}

// An export to a folder everyone can write: what another user put at the
// name of the file in the making (in the old fixed form, or any other) is
// neither followed nor written, and the settings are made as any new file
// of the user's: readable to whom the umask lets read them, to hand on.
TEST_F(ProgramSettingsSheet, AnExportWhereEveryoneCanWriteFollowsNoLinkOfAnotherUser) {
    if (!test::SharedFolder::CanPlantForAnotherUser())
        GTEST_SKIP() << "only the superuser can make files of another user";
    const test::ScopedUmask umask(022);
    const fs::path precious = m_scratch / "bash_aliases";
    WriteFile(precious, "alias ll='ls -l'\n");
    test::SharedFolder shared;
    ASSERT_TRUE(shared.Link("out.ovsettings.partial", precious));
    m_file = shared / "out.ovsettings";
    Misc().largeIcons = 0;

    Run(0, [&] { Press(CProgramSettingsPropertySheet::kExportId); });

    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Bytes(precious), "alias ll='ls -l'\n");
    EXPECT_TRUE(fs::is_symlink(shared / "out.ovsettings.partial"));
    EXPECT_NE(Bytes(m_file).find("<LargeIcons>0</LargeIcons>"), std::string::npos);
    EXPECT_EQ(std::distance(fs::directory_iterator(shared.Path()), fs::directory_iterator()), 2)
        << "the export and the other user's link, nothing in the making";
    EXPECT_EQ(fs::status(m_file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

// Settings exported over a team's file (0664, of the team's group) keep it
// readable to the team: the new file takes the old one's permissions and
// group. A file that replaces nothing is made as any new file of the
// user's, by the umask: the user exports settings to hand them on.
TEST_F(ProgramSettingsSheet, AnExportOverAnotherFileKeepsItsPermissions) {
    const gid_t team = ::geteuid() == 0 ? test::AnotherUsersGroup() : ::getegid();
    struct Case {
        const char* name;
        std::optional<mode_t> before;  // the file replaced; nothing: none
        mode_t umask;
        mode_t after;
    };
    const Case cases[] = {
        {"a team's file", 0664, 077, 0664},
        {"a file all may read", 0644, 077, 0644},
        {"a file of the user's alone", 0600, 002, 0600},
        {"no file, umask 022", std::nullopt, 022, 0644},
        {"no file, umask 002", std::nullopt, 002, 0664},
        {"no file, umask 077", std::nullopt, 077, 0600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::ScopedUmask umask(c.umask);
        m_file = m_scratch / (std::string(c.name) + ".ovsettings");
        if (c.before) {
            WriteFile(m_file, "older settings");
            ::chown(m_file.c_str(), static_cast<uid_t>(-1), team);
            ::chmod(m_file.c_str(), *c.before);
        }
        Run(0, [&] { Press(CProgramSettingsPropertySheet::kExportId); });
        struct stat info {};
        ASSERT_EQ(::stat(m_file.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, c.after);
        if (c.before)
            EXPECT_EQ(info.st_gid, team);
        EXPECT_NE(Bytes(m_file).find("<LargeIcons>"), std::string::npos) << Bytes(m_file);
        EXPECT_FALSE(PartialLeft());
    }
}

// Settings exported through a link the user keeps (a project's settings
// linked to the file they share) go into the file it leads to, which keeps
// its permissions and group; the link stays a link, and nothing in the
// making is left beside either.
TEST_F(ProgramSettingsSheet, AnExportThroughTheUsersLinkWritesTheFileItLeadsTo) {
    const gid_t team = ::geteuid() == 0 ? test::AnotherUsersGroup() : ::getegid();
    const test::ScopedUmask umask(077);
    fs::create_directories(m_scratch / "proj");
    fs::create_directories(m_scratch / "shared");
    const fs::path target = m_scratch / "shared/team.ovsettings";
    struct Case {
        const char* name;
        bool targetExists;
        mode_t after;
    };
    const Case cases[] = {
        {"a link to the team's file", true, 0664},
        {"a link to a file yet to be made", false, 0666 & ~077},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(target);
        if (c.targetExists) {
            WriteFile(target, "older settings");
            ::chown(target.c_str(), static_cast<uid_t>(-1), team);
            ::chmod(target.c_str(), 0664);
        }
        m_file = m_scratch / "proj/link.ovsettings";
        fs::remove(m_file);
        fs::create_symlink("../shared/team.ovsettings", m_file);
        Misc().largeIcons = 0;

        Run(0, [&] { Press(CProgramSettingsPropertySheet::kExportId); });

        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(m_file)));
        EXPECT_EQ(fs::read_symlink(m_file), fs::path("../shared/team.ovsettings"));
        EXPECT_NE(Bytes(target).find("<LargeIcons>0</LargeIcons>"), std::string::npos) << Bytes(target);
        struct stat info {};
        ASSERT_EQ(::stat(target.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, c.after);
        if (c.targetExists)
            EXPECT_EQ(info.st_gid, team);
        for (const fs::path& folder : {m_scratch / "proj", m_scratch / "shared"})
            EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << folder;
    }
}

// A link the user keeps to a settings file on a drive that is not mounted:
// the export names the folder that is not there, the link stays a link and
// nothing is made.
TEST_F(ProgramSettingsSheet, AnExportThroughALinkIntoAMissingFolderTellsWhyAndLeavesTheLink) {
    fs::create_directories(m_scratch / "proj");
    const fs::path target = m_scratch / "usbdisk/cfg.ovsettings";
    m_file = m_scratch / "proj/gone.ovsettings";
    fs::create_symlink(target, m_file);

    Run(0, [&] { Press(CProgramSettingsPropertySheet::kExportId); });

    CString why;
    why.Format(LoadText(IDS_PLACE_FOLDER_MISSING), (fs::canonical(m_scratch) / "usbdisk").wstring().c_str(), m_file.wstring().c_str());
    CString told;
    told.Format(LoadText(IDS_SETTINGS_EXPORT_REFUSED), why.GetString());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, told.GetString());
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
    EXPECT_EQ(fs::read_symlink(m_file), target);
    EXPECT_FALSE(fs::exists(m_scratch / "usbdisk"));
    EXPECT_EQ(std::distance(fs::directory_iterator(m_scratch / "proj"), fs::directory_iterator()), 1);
}

// A teammate's settings file in the team's sticky folder, which the user
// may write but no file of the user's may replace: the export writes it in
// place, a shorter text over a longer one, and it stays the teammate's.
TEST_F(ProgramSettingsSheet, AnExportOverATeammatesFileWritesItInPlace) {
    if (!test::SharedFolder::CanPlantForAnotherUser())
        GTEST_SKIP() << "only the superuser can make files of another user";
    const test::SharedFolder team(03775, test::AnotherUsersGroup());
    ASSERT_TRUE(team.File("team.ovsettings", std::string(64 * 1024, 'x'), 0664));
    m_file = team / "team.ovsettings";
    Misc().largeIcons = 0;

    Run(0, [&] { Press(CProgramSettingsPropertySheet::kExportId); });

    ASSERT_EQ(boxes.size(), 1u);  // replace the file? yes
    const std::string bytes = Bytes(m_file);
    EXPECT_EQ(bytes.rfind("\xEF\xBB\xBF<?xml", 0), 0u);
    EXPECT_EQ(bytes.substr(bytes.size() - 11), "</settings>");
    EXPECT_NE(bytes.find("<LargeIcons>0</LargeIcons>"), std::string::npos);
    struct stat info {};
    ASSERT_EQ(::stat(m_file.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, test::kAnotherUser);
    EXPECT_EQ(info.st_gid, test::AnotherUsersGroup());
    EXPECT_EQ(info.st_mode & 0777, 0664u);
    EXPECT_FALSE(PartialLeft());
}

// A settings file's name is bytes: one that is not UTF-8 is written and read.
TEST_F(ProgramSettingsSheet, ASettingsFileNamedInBytesThatAreNotUtf8IsExportedAndImported) {
    Misc().largeIcons = 0;
    m_file = m_scratch / "s\xff\xfe.ovsettings";
    Run(0, [&] { Press(CProgramSettingsPropertySheet::kExportId); });
    EXPECT_NE(Bytes(m_file).find("<LargeIcons>0</LargeIcons>"), std::string::npos);
    EXPECT_FALSE(PartialLeft());
    Misc().largeIcons = 1;
    Run(0, [&] {
        Press(CProgramSettingsPropertySheet::kImportId);
        EXPECT_FALSE(Checked(IDC_LARGE_ICONS));
    });
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ProgramSettingsSheet, UserInterfacePageAppliesAndTellsWhenARestartIsNeeded) {
    // Two documents, one of them with two views.
    auto* docTemplate =
        new CMultiDocTemplate(IDR_ORVALENTYPE, RUNTIME_CLASS(CPlainDoc), RUNTIME_CLASS(CFrameWnd), nullptr);
    m_app.AddDocTemplate(docTemplate);
    CPlainDoc first, second;
    CHintView views[3];
    first.m_bAutoDelete = second.m_bAutoDelete = FALSE;  // on the stack
    docTemplate->AddDocument(&first);
    docTemplate->AddDocument(&second);
    first.AddView(&views[0]);
    first.AddView(&views[1]);
    second.AddView(&views[2]);

    Misc().largeIcons = 0;
    Misc().rightClickBehaviour = 0;
    Misc().shadeBetweenCursors = false;
    const bool english = GetResourceLanguageCode().CompareNoCase(L"en") == 0;
    CRegistryProfile profile = ProgramProfile();
    Run(0, [&] {
        // The language section is hidden and carries the program's language.
        for (int id : {IDC_LANGUAGE_TEXT, IDC_LANGUAGE_SEPARATOR, IDC_LANGUAGE_GERMAN_FLAG, IDC_LANGUAGE_ENGLISH_FLAG,
                       IDC_LANGUAGE_GERMAN, IDC_LANGUAGE_ENGLISH}) {
            ASSERT_NE(Control(id), nullptr) << id;
            EXPECT_FALSE(::IsWindowVisible(Control(id))) << id;
        }
        EXPECT_EQ(Checked(IDC_LANGUAGE_ENGLISH), english);
        EXPECT_TRUE(::IsWindowVisible(Control(IDC_SHADE_BETWEEN_CURSORS)));

        struct Step {
            const char* name;
            std::vector<int> clicks;
            bool otherLanguage;  // the hidden radio buttons turned by hand
            bool notice;
        };
        const Step steps[] = {
            {"shading only", {IDC_SHADE_BETWEEN_CURSORS, IDC_RIGHT_CLICK_MENU}, false, false},
            {"large icons", {IDC_LARGE_ICONS}, false, true},
            {"no change", {}, false, false},
            {"language", {}, true, true},
            {"no change again", {}, false, false},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            boxes.clear();
            for (CHintView& view : views)
                view.hints.clear();
            profile.WriteProfileString(L"Settings", L"Language", nullptr);
            for (int id : step.clicks)
                Click(id);
            if (step.otherLanguage) {
                const bool german = Checked(IDC_LANGUAGE_GERMAN);
                ::SendMessageW(Control(IDC_LANGUAGE_GERMAN), BM_SETCHECK, german ? BST_UNCHECKED : BST_CHECKED, 0);
                ::SendMessageW(Control(IDC_LANGUAGE_ENGLISH), BM_SETCHECK, german ? BST_CHECKED : BST_UNCHECKED, 0);
            }
            if (!step.clicks.empty()) {
                EXPECT_TRUE(ApplyEnabled());
            }
            Page().SetModified(TRUE);
            Apply();
            ASSERT_EQ(boxes.size(), step.notice ? 1u : 0u);
            if (step.notice) {
                EXPECT_EQ(boxes[0].text, LoadText(IDS_RESTART_NOTICE).GetString());
                EXPECT_EQ(boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION));
            }
            for (CHintView& view : views)
                EXPECT_EQ(view.hints, std::vector<LPARAM>{10});
            const bool german = Checked(IDC_LANGUAGE_GERMAN);
            EXPECT_EQ(profile.GetProfileString(L"Settings", L"Language"), CString(german ? L"de" : L"en"));
        }
    });
    // Applied: live and saved.
    EXPECT_EQ(Misc().largeIcons, 1);
    EXPECT_EQ(Misc().rightClickBehaviour, 1);
    EXPECT_TRUE(Misc().shadeBetweenCursors);
    EXPECT_EQ(profile.GetProfileInt(L"Settings", L"LargeIcons", 0), 1u);
    EXPECT_EQ(profile.GetProfileInt(L"Settings", L"RightClickBehaviour", 0), 1u);
    EXPECT_EQ(profile.GetProfileInt(L"Settings", L"ShadeBetweenCursors", 0), 1u);

    first.RemoveView(&views[0]);
    first.RemoveView(&views[1]);
    second.RemoveView(&views[2]);
    docTemplate->RemoveDocument(&first);
    docTemplate->RemoveDocument(&second);
}

TEST_F(ProgramSettingsSheet, PictureOfTheFirstPageWithItsButtonsInTheOkRow) {
    Run(0, [&] {
        CWnd* window = CWnd::FromHandle(m_sheetWindow);
        EXPECT_EQ(sheet->GetActiveIndex(), 0);
        wchar_t caption[64] = {};
        ::GetWindowTextW(m_sheetWindow, caption, 63);
        EXPECT_EQ(std::wstring(caption), L"Program Options");
        auto rectOf = [&](UINT id) {
            CRect r;
            ::GetWindowRect(::GetDlgItem(m_sheetWindow, id), &r);
            window->ScreenToClient(&r);
            return r;
        };
        const CRect tree = rectOf(CTreePropertySheet::kPageTreeId);
        const CRect ok = rectOf(IDOK);
        EXPECT_EQ(tree.Width(), GraphEx_ScaleByDpi(152));
        const int gap = GraphEx_ScaleByDpi(4);
        const int width = (tree.Width() - 3 * gap) / 4;
        const UINT ids[] = {CProgramSettingsPropertySheet::kResetPageId, CProgramSettingsPropertySheet::kResetAllId,
                            CProgramSettingsPropertySheet::kImportId, CProgramSettingsPropertySheet::kExportId};
        for (int i = 0; i < 4; ++i) {
            const CRect button = rectOf(ids[i]);
            EXPECT_EQ(button, CRect(tree.left + i * (width + gap), ok.top, tree.left + i * (width + gap) + width,
                                    ok.bottom))
                << i;
            EXPECT_TRUE(::GetWindowLongW(::GetDlgItem(m_sheetWindow, ids[i]), GWL_STYLE) & WS_TABSTOP);
        }
        EXPECT_LE(rectOf(ids[3]).right, tree.right);

        ::RedrawWindow(m_sheetWindow, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        test::PumpMessages();
        views_test::WindowPicture picture(*window, true);
        views_test::SavePicture(picture.memory, "program-options.png");
        // The import and export arrows stand in the middle of their buttons,
        // blue; the magenta background never shows.
        for (int i = 0; i < 4; ++i) {
            const CRect button = rectOf(ids[i]);
            const CPoint image(button.CenterPoint().x - 12, button.CenterPoint().y - 10);
            if (i >= 2) {
                const CPoint arrow = image + CPoint(i == 2 ? 11 : 16, 5);
                EXPECT_EQ(picture.memory.GetPixel(arrow.x, arrow.y), RGB(0x1E, 0x5A, 0xC8)) << i;
            }
            for (int y = button.top; y < button.bottom; ++y)
                for (int x = button.left; x < button.right; ++x)
                    ASSERT_NE(picture.memory.GetPixel(x, y), RGB(255, 0, 255)) << i << " " << x << "," << y;
        }
    });
}


// The four image buttons, reached by Tab and by the arrow keys of the
// sheet's dialog manager, and the focus given back after Reset all's
// question: each stays owner-drawn and shows its picture.
TEST_F(ProgramSettingsSheet, ImageButtonsKeepTheirPicturesWhenTheFocusReachesThem) {
    const UINT ids[] = {CProgramSettingsPropertySheet::kResetPageId, CProgramSettingsPropertySheet::kResetAllId,
                        CProgramSettingsPropertySheet::kImportId, CProgramSettingsPropertySheet::kExportId};
    m_answer = IDNO;
    Run(0, [&] {
        const auto keys = [&](std::initializer_list<int> held) {
            for (int vk : held)
                platform::SimulateKey(vk, true);
            for (auto it = std::rbegin(held); it != std::rend(held); ++it)
                platform::SimulateKey(*it, false);
            test::PumpMessages([&](MSG& msg) { return CWnd::WalkPreTranslateTree(m_sheetWindow, &msg) != FALSE; });
        };
        // Pixels of the button's picture that differ from its face.
        const auto pictured = [&](UINT id) {
            HWND button = ::GetDlgItem(m_sheetWindow, id);
            ::RedrawWindow(button, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_UPDATENOW);
            test::PumpMessages();
            CRect r;
            ::GetClientRect(button, &r);
            const CPoint centre = r.CenterPoint();
            const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
            int count = 0;
            for (int y = centre.y - 10; y < centre.y + 10; ++y)
                for (int x = centre.x - 12; x < centre.x + 12; ++x)
                    count += platform::GetWindowPixel(button, x, y) != face;
            return count;
        };
        const auto expectPictures = [&](const char* when) {
            SCOPED_TRACE(when);
            for (UINT id : ids) {
                EXPECT_EQ(::GetWindowLongW(::GetDlgItem(m_sheetWindow, id), GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW)
                    << id;
                EXPECT_GT(pictured(id), 40) << id;
            }
        };
        expectPictures("as the sheet opens");
        ::SetFocus(::GetDlgItem(m_sheetWindow, ids[0]));
        test::PumpMessages();
        for (int step = 1; step < 4; ++step) {
            keys({VK_TAB});
            ASSERT_EQ(::GetFocus(), ::GetDlgItem(m_sheetWindow, ids[step])) << step;
        }
        expectPictures("Tab went through them");
        keys({VK_LEFT});
        keys({VK_UP});
        expectPictures("the arrow keys moved among them");

        ::SetFocus(::GetDlgItem(m_sheetWindow, CProgramSettingsPropertySheet::kResetAllId));
        test::PumpMessages();
        keys({VK_SPACE});
        ASSERT_EQ(boxes.size(), 1u) << "Reset all asks first";
        EXPECT_EQ(::GetFocus(), ::GetDlgItem(m_sheetWindow, CProgramSettingsPropertySheet::kResetAllId));
        expectPictures("the focus came back after the question");
    });
}

// Puts the administrator test back to the real one however the scope ends.
class AdministratorSeam {
public:
    explicit AdministratorSeam(bool administrator) {
        CIntegrationOptionPage::SetAdministratorTest(administrator ? +[] { return true; } : +[] { return false; });
    }
    ~AdministratorSeam() { CIntegrationOptionPage::SetAdministratorTest(nullptr); }
    AdministratorSeam(const AdministratorSeam&) = delete;
    AdministratorSeam& operator=(const AdministratorSeam&) = delete;
};

// The darkest pixel of a button's label (right of its radio circle).
COLORREF DarkestLabelPixel(HWND button) {
    CRect r;
    ::GetClientRect(button, &r);
    COLORREF darkest = RGB(255, 255, 255);
    auto level = [](COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c); };
    for (int y = 0; y < r.Height(); ++y)
        for (int x = 20; x < r.Width(); ++x)
            if (const COLORREF c = platform::GetWindowPixel(button, x, y); level(c) < level(darkest))
                darkest = c;
    return darkest;
}

TEST_F(ProgramSettingsSheet, IntegrationPageLocksTheScopeForUsersAndReportsEachButton) {
    for (bool administrator : {false, true}) {
        SCOPED_TRACE(administrator ? "administrator" : "user");
        AdministratorSeam seam(administrator);
        boxes.clear();
        Run(0, [&] {
            int index = -1;
            for (int i = 0; i < sheet->GetPageCount(); ++i)
                if (dynamic_cast<CIntegrationOptionPage*>(sheet->GetPage(i)))
                    index = i;
            ASSERT_GE(index, 1) << "after the User Interface page";
            sheet->SetActivePage(index);
            test::PumpMessages();
            CWnd* page = sheet->GetPage(index);
            auto control = [&](int id) { return ::GetDlgItem(page->m_hWnd, id); };
            wchar_t text[512] = {};
            ::GetWindowTextW(control(IDC_ASSOCIATIONS_TEXT), text, 511);
            EXPECT_EQ(std::wstring(text), LoadText(IDS_INTEGRATION_INFO).GetString());
            EXPECT_EQ(::SendMessageW(control(IDC_SCOPE_CURRENT_USER), BM_GETCHECK, 0, 0), BST_CHECKED);
            for (int id : {IDC_SCOPE_CURRENT_USER, IDC_SCOPE_ALL_USERS})
                EXPECT_EQ(::IsWindowEnabled(control(id)) != FALSE, administrator) << id;
            if (!administrator) {
                EXPECT_EQ(::GetFocus(), control(IDC_CREATE_ASSOCIATIONS));
            }

            ::RedrawWindow(m_sheetWindow, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            test::PumpMessages();
            views_test::WindowPicture picture(*page, true);
            views_test::SavePicture(picture.memory, administrator ? "integration-page-administrator.png"
                                                                  : "integration-page-user.png");
            // The information icon stands left of the text, its top 4 pixels below the text's.
            CRect textRect;
            ::GetWindowRect(control(IDC_ASSOCIATIONS_TEXT), &textRect);
            page->ScreenToClient(&textRect);
            const int size = ::GetSystemMetrics(SM_CXICON);
            const CPoint icon(textRect.left - size - 16, textRect.top + 4);
            const COLORREF background = picture.memory.GetPixel(icon.x - 2, icon.y - 2);
            int drawn = 0;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                    drawn += picture.memory.GetPixel(icon.x + x, icon.y + y) != background;
            EXPECT_GT(drawn, size * size / 3);
            for (int y = -2; y < size + 2; ++y) {
                ASSERT_EQ(picture.memory.GetPixel(icon.x - 1, icon.y + y), background) << y;
                ASSERT_EQ(picture.memory.GetPixel(icon.x + size, icon.y + y), background) << y;
            }
            for (int x = 0; x < size; ++x)
                ASSERT_EQ(picture.memory.GetPixel(icon.x + x, icon.y - 1), background) << x;
            // A user's radio buttons are grey.
            const COLORREF label = ::GetSysColor(administrator ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
            for (int id : {IDC_SCOPE_CURRENT_USER, IDC_SCOPE_ALL_USERS})
                EXPECT_EQ(DarkestLabelPixel(control(id)), label) << id;

            // The test program's name is none of the viewer's: Create fails
            // (nothing to remove, nothing written); Remove finds nothing to remove.
            ::SendMessageW(control(IDC_CREATE_ASSOCIATIONS), BM_CLICK, 0, 0);
            test::PumpMessages();
            ::SendMessageW(control(IDC_REMOVE_ASSOCIATIONS), BM_CLICK, 0, 0);
            test::PumpMessages();
        });
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0].text, LoadText(IDS_ASSOCIATIONS_FAILED).GetString());
        EXPECT_EQ(boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
        EXPECT_EQ(boxes[1].text, LoadText(IDS_ASSOCIATIONS_UPDATED).GetString());
        EXPECT_EQ(boxes[1].type & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION));
        HKEY key = nullptr;
        EXPECT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\Classes\\orvalen.Trace", 0, KEY_READ, &key),
                  ERROR_FILE_NOT_FOUND);
    }
}

}  // namespace

}  // namespace program_settings_sheet_test
