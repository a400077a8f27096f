// The "folder" group: the default folders of the file dialogs, through the
// program's folder table.
#include <gtest/gtest.h>

#include <string>

#include "app/services/ProgramSettings.h"
#include "foundation/XmlString.h"
#include "platform/mfc/registry_profile.h"

namespace {

// Follows folder paths from the registry and from a settings file into FolderSettings, and on into
// the table that the free GetDefaultFolder reads. This profile opens the branch the settings are
// loaded from; a test writes values there first, then loads, then looks at both the object and the
// table.
CRegistryProfile ProgramProfile() {
    CRegistryProfile profile;
    profile.SetApplicationName(L"Orvalen viewer");
    profile.SetRegistryKey(L"Vantreol");
    return profile;
}

TEST(FolderSettings, DefaultsLieInTheDocumentsFolderOneFolderPerKind) {
    const wchar_t* names[] = {L"Traces", L"Templates", L"Scripts", L"Misc"};
    for (int kind = 0; kind < kFolderKinds; ++kind) {
        const CString folder = FolderSettings::GetDefaultFolder(static_cast<FolderKind>(kind));
        // Right cuts off the kind's name plus 20 characters: 19 for "/Orvalen Documents/" and one
        // for the closing slash. For "Traces" that is the last 26, so the part before, which
        // depends on the user, is left out.
        EXPECT_EQ(folder.Right(static_cast<int>(std::wcslen(names[kind])) + 20),
                  CString(L"/Orvalen Documents/") + names[kind] + L"/");
    }
}

TEST(FolderSettings, LoadedFoldersGoThroughTheFolderTable) {
    CRegistryProfile profile = ProgramProfile();
    // Stored without a closing slash, and the loaded folder has one; the script path below already
    // ends in one and does not get a second.
    ASSERT_TRUE(profile.WriteProfileString(L"Settings", L"TracePath", L"/data/traces"));
    ASSERT_TRUE(profile.WriteProfileString(L"Settings", L"ScriptPath", L"/data/scripts/"));
    FolderSettings folders;
    folders.LoadFromRegistry(profile);
    EXPECT_EQ(folders.GetFolder(FOLDER_TRACES), CString(L"/data/traces/"));
    EXPECT_EQ(GetDefaultFolder(FOLDER_TRACES), CString(L"/data/traces/"));
    EXPECT_EQ(folders.GetFolder(FOLDER_SCRIPTS), CString(L"/data/scripts/"));
    // A value that is missing keeps the default.
    EXPECT_EQ(folders.GetFolder(FOLDER_TEMPLATES), FolderSettings::GetDefaultFolder(FOLDER_TEMPLATES));
}

TEST(FolderSettings, ASettingsFileHoldsTheFoldersFirstAndReadsThemBack) {
    app::ProgramSettings written;
    written.GetFolderSettings().SetFolder(FOLDER_MISC, L"/data/\u00e4 misc/");
    DM::XmlString writer(true);
    written.WriteToFile(writer);
    const std::string text = writer.GetText();
    const std::size_t folder = text.find("<folder>");
    ASSERT_NE(folder, std::string::npos) << text;
    EXPECT_LT(folder, text.find("<misc>"));
    EXPECT_LT(text.find("<TracePath>"), text.find("<TemplatePath>"));
    EXPECT_LT(text.find("<ScriptPath>"), text.find("<MiscPath>"));
    // Turns the text just written into input, so it has to come before ReadFromFile gets the same
    // object.
    writer.Reparse();

    app::ProgramSettings read;
    read.ReadFromFile(writer);
    EXPECT_EQ(read.GetFolderSettings().GetFolder(FOLDER_MISC), CString(L"/data/\u00e4 misc/"));
    EXPECT_EQ(GetDefaultFolder(FOLDER_MISC), CString(L"/data/\u00e4 misc/"));
}

}  // namespace
