// The "folder" group: the default folders of the file dialogs, through the
// program's folder table.
#include <gtest/gtest.h>

#include "tests/support/PrintStrings.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/XmlString.h"
#include "platform/mfc/registry_profile.h"
#include "platform/win32/module.h"
#include "platform/win32/utf8.h"
#include "services/app/ProgramSettings.h"
#include "tests/app/ProgramProfile.h"

namespace folder_settings_test {

namespace {

// Points the desktop's documents folder at a new folder, or at none.
void SetDocumentsFolder(const std::filesystem::path& folder) {
    // XDG_CONFIG_HOME must be set before these tests run, since a path cannot be built from the
    // null pointer getenv would return.
    const std::filesystem::path config = std::getenv("XDG_CONFIG_HOME");
    std::filesystem::create_directories(config);
    if (folder.empty()) {
        std::filesystem::remove(config / "user-dirs.dirs");
        return;
    }
    std::filesystem::create_directories(folder);
    // Opening the stream truncates the file, so an earlier entry is replaced. The temporary stream
    // is destroyed at the end of the statement, which flushes and closes the file before the
    // caller looks up a folder.
    std::ofstream(config / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"" << folder.string() << "\"\n";
}

TEST(FolderSettings, DefaultsLieInTheDocumentsFolderElseBesideTheProgram) {
    const std::filesystem::path documents = std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "docs";
    const CString program = CString(platform::ProgramFilePath().c_str());
    // Left stops before the last slash, so "/opt/app/prog" gives "/opt/app" and the expected
    // values add their own leading slash.
    const CString programFolder = program.Left(program.ReverseFind(L'/'));
    struct Case {
        FolderKind kind;
        bool withDocuments;
        CString expected;
    };
    const CString docs = CString(platform::Utf8ToWide(documents.string()).c_str());
    const Case cases[] = {
        {FOLDER_TRACES, true, docs + L"/Orvalen Documents/Traces/"},
        {FOLDER_TEMPLATES, true, docs + L"/Orvalen Documents/Templates/"},
        {FOLDER_MISC, true, docs + L"/Orvalen Documents/Misc/"},
        // Without a documents folder: below the program, no '/' at the end.
        {FOLDER_SCRIPTS, false, programFolder + L"/Samples/Scripts"},
        {FOLDER_TRACES, false, programFolder + L"/Samples/Traces"},
    };
    for (const Case& c : cases) {
        // The file is rewritten or removed for each row, so the lookup has to notice the change
        // within one process: the third row still has a documents folder, the fourth has none.
        SetDocumentsFolder(c.withDocuments ? documents : std::filesystem::path());
        EXPECT_EQ(FolderSettings::GetDefaultFolder(c.kind), c.expected);
    }
    // The braces make an empty path, which removes the file so that later tests start without a
    // documents folder.
    SetDocumentsFolder({});
}

TEST(FolderSettings, LoadedFoldersGoThroughTheFolderTable) {
    CRegistryProfile profile = ProgramProfile();
    // One path is stored without a final slash and one with it; both must come back with exactly
    // one.
    ASSERT_TRUE(profile.WriteProfileString(L"Settings", L"TracePath", L"/data/traces"));
    ASSERT_TRUE(profile.WriteProfileString(L"Settings", L"ScriptPath", L"/data/scripts/"));
    FolderSettings folders;
    folders.LoadFromRegistry(profile);
    EXPECT_EQ(folders.GetFolder(FOLDER_TRACES), CString(L"/data/traces/"));
    // This is the free function, not the static member used in the test above: it returns the
    // loaded folder, so loading has to update the table as well as the object.
    EXPECT_EQ(GetDefaultFolder(FOLDER_TRACES), CString(L"/data/traces/"));
    EXPECT_EQ(folders.GetFolder(FOLDER_SCRIPTS), CString(L"/data/scripts/"));
    // A value that is missing keeps the default, in the table's form.
    EXPECT_EQ(folders.GetFolder(FOLDER_TEMPLATES), GetDefaultFolder(FOLDER_TEMPLATES));
    EXPECT_EQ(folders.GetFolder(FOLDER_TEMPLATES).Right(1), CString(L"/"));
}

TEST(FolderSettings, ASettingsFileHoldsTheFoldersFirstAndReadsThemBack) {
    app::ProgramSettings written;
    written.GetFolderSettings().SetFolder(FOLDER_MISC, L"/data/\u00e4 misc/");
    // A folder whose name is not UTF-8 goes out as its bytes.
    const CString traces(platform::NativeToWide("/data/t\xff\xfe/").c_str());
    // The bytes 0xFF and 0xFE never occur in valid UTF-8, so this name survives only if the
    // conversion to wide characters can be undone exactly.
    written.GetFolderSettings().SetFolder(FOLDER_TRACES, traces);
    DM::XmlString writer(true);
    written.WriteToFile(writer);
    const std::string text = writer.GetText();
    const std::size_t folder = text.find("<folder>");
    ASSERT_NE(folder, std::string::npos) << text;
    EXPECT_LT(folder, text.find("<misc>"));
    EXPECT_LT(text.find("<TracePath>"), text.find("<TemplatePath>"));
    EXPECT_LT(text.find("<ScriptPath>"), text.find("<MiscPath>"));
    EXPECT_NE(text.find("<TracePath>/data/t\xff\xfe/</TracePath>"), std::string::npos) << text;
    // The same object now serves as the input, so the round trip needs no file on disk.
    writer.Reparse();

    app::ProgramSettings read;
    read.ReadFromFile(writer);
    EXPECT_EQ(read.GetFolderSettings().GetFolder(FOLDER_MISC), CString(L"/data/\u00e4 misc/"));
    EXPECT_EQ(GetDefaultFolder(FOLDER_MISC), CString(L"/data/\u00e4 misc/"));
    EXPECT_EQ(read.GetFolderSettings().GetFolder(FOLDER_TRACES), traces);
}

}  // namespace

}  // namespace folder_settings_test
