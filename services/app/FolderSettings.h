// FolderSettings is the settings group "folder": the default folders of the
// file dialogs for traces, templates, scripts and other files. Loading hands
// each folder to the program's folder table and keeps the table's form.
#pragma once

#include <array>

#include "foundation/gui/Folders.h"
#include "services/app/ISettings.h"

class FolderSettings : public app::ISettings {
public:
    static constexpr const char* kElementName = "folder";

    FolderSettings();

    void Reset() override;
    void ReadFromFile(DM::XmlString& reader) override;
    void WriteToFile(DM::XmlString& writer) override;
    void LoadFromRegistry(CRegistryProfile& profile) override;
    void SaveToRegistry(CRegistryProfile& profile) override;

    // The user's documents folder, "Orvalen Documents" and the kind's folder
    // name with a trailing '/'; without a documents folder the program's
    // folder, "Samples" and the kind's fixed name, without one.
    static CString GetDefaultFolder(FolderKind kind);

    const CString& GetFolder(FolderKind kind) const { return m_folders[kind]; }
    void SetFolder(FolderKind kind, const CString& folder) { m_folders[kind] = folder; }

private:
    // Through the folder table: the value stored there, then read back.
    void TakeIntoTable(FolderKind kind);

    std::array<CString, kFolderKinds> m_folders;
};
