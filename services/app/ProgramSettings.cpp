/*
 * Owns the settings groups and passes each bulk operation on to them through a map from element
 * name to group. The map points at the object's own members, so each constructor fills it anew.
 * Being sorted by name, it also fixes the order in which groups are written.
 */
#include "services/app/ProgramSettings.h"

#include <memory>

#include "foundation/XmlString.h"

namespace app {

namespace {
// The element and group-map name of the views' settings group.
constexpr const char* kVisElementName = "vis";
}  // namespace

ProgramSettings* ProgramSettings::Instance() {
    // Made on the first call and destroyed at program exit; callers must not delete the pointer.
    static const std::unique_ptr<ProgramSettings> settings = std::make_unique<ProgramSettings>();
    return settings.get();
}

ProgramSettings::ProgramSettings() { RegisterGroups(); }

ProgramSettings::ProgramSettings(const ProgramSettings& other)
    : m_misc(other.m_misc), m_vis(other.m_vis), m_folder(other.m_folder) {
    // Copying the other's map instead would leave this snapshot's operations working on the other
    // object's groups.
    RegisterGroups();
}

ProgramSettings& ProgramSettings::operator=(const ProgramSettings& other) {
    m_misc = other.m_misc;
    m_vis = other.m_vis;
    m_folder = other.m_folder;
    return *this;
}

void ProgramSettings::RegisterGroups() {
    m_groups[MiscSettings::kElementName] = &m_misc;
    m_groups[kVisElementName] = &m_vis;
    m_groups[FolderSettings::kElementName] = &m_folder;
}

void ProgramSettings::LoadFromRegistry(CRegistryProfile& profile) {
    for (auto& [name, group] : m_groups)
        group->LoadFromRegistry(profile);
}

void ProgramSettings::ResetAll() {
    for (auto& [name, group] : m_groups)
        group->Reset();
}

void ProgramSettings::ReadFromFile(DM::XmlString& reader) {
    DM::XmlString root(false);
    if (!reader.FindElement(kRootElementName, false, false) || !reader.EnterElement(root, false))
        return;
    for (auto& [name, group] : m_groups) {
        DM::XmlString element(false);
        // Each group gets a reader of its own inside its element, so the search for the next group
        // still runs among the children of the root.
        if (root.FindElement(name.c_str(), false, false) && root.EnterElement(element, false))
            group->ReadFromFile(element);
    }
}

void ProgramSettings::WriteToFile(DM::XmlString& writer) {
    writer.OpenElement(kRootElementName, true);
    for (auto& [name, group] : m_groups)
        group->WriteToFile(writer);
    writer.CloseElement(true);
}

}  // namespace app
