// app::ProgramSettings is the program's one container of settings groups:
// "folder", "misc" and the views' "vis" (whose compact-view and auto-format values the
// documents' plug-in contexts point at). Used on the user-interface thread
// only.
#pragma once

#include <map>
#include <string>

#include "services/app/FolderSettings.h"
#include "services/app/ISettings.h"
#include "services/app/MiscSettings.h"
#include "services/app/Settings.h"

namespace app {

class ProgramSettings {
public:
    // The root element of a settings file.
    static constexpr const char* kRootElementName = "settings";

    // The program-wide container, made with its defaults on the first call; it
    // lives until the program ends.
    static ProgramSettings* Instance();

    // The groups with their defaults.
    ProgramSettings();
    // A snapshot: the values of every group, with a group map over the copy's
    // own members.
    ProgramSettings(const ProgramSettings& other);
    // Takes the values only; the group map stays.
    ProgramSettings& operator=(const ProgramSettings& other);

    MiscSettings& GetMiscSettings() { return m_misc; }
    vis::Settings& GetVisSettings() { return m_vis; }
    FolderSettings& GetFolderSettings() { return m_folder; }

    // Every group, in the order of their names.
    void LoadFromRegistry(CRegistryProfile& profile);
    void ResetAll();
    // Reads the element "settings" among the children of the reader's current
    // element: each group from its own child, in any order; a group without an
    // element keeps its values, and nothing is read without "settings".
    void ReadFromFile(DM::XmlString& reader);
    // The element "settings" with every group.
    void WriteToFile(DM::XmlString& writer);

private:
    void RegisterGroups();

    std::map<std::string, ISettings*> m_groups;  // by name; the members below
    MiscSettings m_misc;
    vis::Settings m_vis;
    FolderSettings m_folder;
};

}  // namespace app
