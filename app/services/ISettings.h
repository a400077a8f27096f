// app::ISettings is one group of the program's options: it resets itself,
// reads and writes itself as one element of a settings file, and loads and
// saves itself in section "Settings" of the program's registry key. Groups are
// members of app::ProgramSettings and are never deleted through this interface.
#pragma once

class CRegistryProfile;

namespace DM {
class XmlString;
}

namespace app {

class ISettings {
public:
    // Every value to its default.
    virtual void Reset() = 0;
    // From the group's own element, on which the reader stands; a missing
    // value element keeps its value.
    virtual void ReadFromFile(DM::XmlString& reader) = 0;
    // The group's element with all its values.
    virtual void WriteToFile(DM::XmlString& writer) = 0;
    // From section "Settings" of the profile, the current values serving as
    // defaults; and back.
    virtual void LoadFromRegistry(CRegistryProfile& profile) = 0;
    virtual void SaveToRegistry(CRegistryProfile& profile) = 0;

protected:
    ~ISettings() = default;
};

}  // namespace app
