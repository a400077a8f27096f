// MiscSettings is the settings group "misc": the size of the tool-bar icons
// and how the graph treats right clicks and the band between the cursors.
#pragma once

#include <cstdint>

#include "services/app/ISettings.h"

class MiscSettings : public app::ISettings {
public:
    // The group's element in settings files.
    static constexpr const char* kElementName = "misc";

    // The defaults (see Reset).
    MiscSettings();

    // Large icons when the screen's horizontal plus vertical pixels per inch
    // are at least 240; right clicks set cursor "B"; no shading.
    void Reset() override;
    void ReadFromFile(DM::XmlString& reader) override;
    void WriteToFile(DM::XmlString& writer) override;
    void LoadFromRegistry(CRegistryProfile& profile) override;
    void SaveToRegistry(CRegistryProfile& profile) override;

    // "LargeIcons", 0 or 1: the tool bars use the large button images.
    std::int32_t largeIcons = 0;
    // "RightClickBehaviour", 0 or 1. 0: a right click on the curves places
    // cursor "B" and Ctrl + right click opens the pop-up menu; 1: a right
    // click opens the pop-up menu and Shift + right click places "B".
    std::int32_t rightClickBehaviour = 0;
    // "ShadeBetweenCursors": the band between the cursors is tinted.
    bool shadeBetweenCursors = false;
};
