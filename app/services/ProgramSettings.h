// app::ProgramSettings is the program's one container of settings groups.
// It holds the "misc" group and the two view settings that the data types
// read (DataTypeViewSettings); the view settings' group of the views is to
// join them. Used on the user-interface thread only.
#pragma once

#include <map>
#include <string>

#include "app/services/ISettings.h"
#include "app/services/MiscSettings.h"
#include "datatypes/DataTypeViewSettings.h"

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
    // "CompactGraphView" and "AutoFormat": what the documents' plug-in
    // contexts point at.
    DataTypeViewSettings& GetDataTypeViewSettings() { return m_dataTypeView; }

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
    DataTypeViewSettings m_dataTypeView;
};

}  // namespace app
