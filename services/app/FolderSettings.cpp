/*
 * Keeps one folder per kind and moves the set between built-in defaults, an XML file, the registry
 * and the program's folder table. Both loading paths start from the folders already held, replace
 * those they find, and pass each one through the table, so what is kept afterwards is the table's
 * version. Saving writes the held folders as they are.
 */
#include "services/app/FolderSettings.h"

#include "foundation/NameHelpers.h"
#include "foundation/PathHelpers.h"
#include "foundation/XmlString.h"
#include "platform/mfc/registry_profile.h"
#include "resources/resource.h"

namespace {

constexpr const wchar_t* kSection = L"Settings";

struct FolderEntry {
    const char* element;
    const wchar_t* value;
    const wchar_t* fixedName;  // below "Samples" when there is no documents folder
};
// Indexed by FolderKind, so the rows must stay in the order of that enumeration.
constexpr FolderEntry kEntries[kFolderKinds] = {
    {"TracePath", L"TracePath", L"Traces"},
    {"TemplatePath", L"TemplatePath", L"Templates"},
    {"ScriptPath", L"ScriptPath", L"Scripts"},
    {"MiscPath", L"MiscPath", L"Misc"},
};

}  // namespace

FolderSettings::FolderSettings() { Reset(); }

CString FolderSettings::GetDefaultFolder(FolderKind kind) {
    const CString documents = ::GetDocumentsFolder();
    if (!documents.IsEmpty()) {
        CString documentsName;
        documentsName.LoadString(IDS_DOCUMENTS_FOLDER);
        // The kind selects one field of a single string resource, so that resource's fields must
        // follow the FolderKind order too.
        CString folder = JoinPath({documents, documentsName, LoadStringField(IDS_DOCUMENT_FOLDER_NAMES, kind)});
        AppendPathSeparator(folder);
        return folder;
    }
    return JoinPath({GetModuleFolder(nullptr), L"Samples", kEntries[kind].fixedName});
}

// Changes only the members; the folder table is not told.
void FolderSettings::Reset() {
    for (int kind = 0; kind < kFolderKinds; ++kind)
        m_folders[kind] = GetDefaultFolder(static_cast<FolderKind>(kind));
}

void FolderSettings::TakeIntoTable(FolderKind kind) {
    SetDefaultFolder(kind, m_folders[kind]);
    // The "::" matters: without it the static member of the same name would be called and return
    // the built-in default instead of the table's entry.
    m_folders[kind] = ::GetDefaultFolder(kind);
}

void FolderSettings::ReadFromFile(DM::XmlString& reader) {
    for (int kind = 0; kind < kFolderKinds; ++kind) {
        std::wstring text;
        // A missing or unreadable element leaves the current folder in place, which still goes
        // through the table below.
        if (reader.FindElement(kEntries[kind].element, false, true) && reader.ReadFileName(text))
            m_folders[kind] = CString(text.c_str(), static_cast<int>(text.size()));
        TakeIntoTable(static_cast<FolderKind>(kind));
    }
}

void FolderSettings::WriteToFile(DM::XmlString& writer) {
    writer.OpenElement(kElementName, true);
    for (int kind = 0; kind < kFolderKinds; ++kind)
        writer.WriteFileName(kEntries[kind].element, m_folders[kind]);
    writer.CloseElement(true);
}

void FolderSettings::LoadFromRegistry(CRegistryProfile& profile) {
    for (int kind = 0; kind < kFolderKinds; ++kind) {
        // The current folder serves as the default, so a value absent from the registry changes
        // nothing.
        m_folders[kind] = profile.GetProfileString(kSection, kEntries[kind].value, m_folders[kind]);
        TakeIntoTable(static_cast<FolderKind>(kind));
    }
}

void FolderSettings::SaveToRegistry(CRegistryProfile& profile) {
    for (int kind = 0; kind < kFolderKinds; ++kind)
        profile.WriteProfileString(kSection, kEntries[kind].value, m_folders[kind]);
}
