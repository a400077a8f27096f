// ISettings is one group of the program's settings: the program's settings
// container keeps its groups behind this interface and calls them at start-up,
// in the program options and when settings files are imported or exported.
#pragma once

class CRegistryProfile;

namespace DM {
class XmlString;
}

namespace app {

class ISettings {
public:
    virtual ~ISettings() = default;

    // Every value back to its default.
    virtual void Reset() = 0;
    // The reader stands inside the group's element; a missing value keeps
    // its current setting and counts an error in the reader.
    virtual void ReadFromFile(DM::XmlString& reader) = 0;
    // Writes the group's element with all its values.
    virtual void WriteToFile(DM::XmlString& writer) = 0;
    // The section "Settings" of the application's profile; a missing value
    // keeps its current setting.
    virtual void LoadFromRegistry(CRegistryProfile& profile) = 0;
    virtual void SaveToRegistry(CRegistryProfile& profile) = 0;
};

}  // namespace app
