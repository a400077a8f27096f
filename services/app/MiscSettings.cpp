/*
 * Keeps three display switches and moves them between memory, a settings file and the registry.
 * Construction goes through Reset, so a load starts from usable defaults. Both loads leave a value
 * alone when the store lacks it, and they bring the two integer switches back to 0 or 1
 * afterwards, whatever the store held.
 */
#include "services/app/MiscSettings.h"

#include <algorithm>

#include "foundation/XmlString.h"
#include "platform/gdi/dc.h"
#include "platform/mfc/registry_profile.h"
#include "platform/user/paint.h"

namespace {

constexpr const wchar_t* kSection = L"Settings";
// The XML names; the registry names below repeat them as wide text. Values already stored under a
// name are no longer found once it is changed.
constexpr const char* kLargeIcons = "LargeIcons";
constexpr const char* kRightClickBehaviour = "RightClickBehaviour";
constexpr const char* kShadeBetweenCursors = "ShadeBetweenCursors";
constexpr const wchar_t* kLargeIconsValue = L"LargeIcons";
constexpr const wchar_t* kRightClickBehaviourValue = L"RightClickBehaviour";
constexpr const wchar_t* kShadeBetweenCursorsValue = L"ShadeBetweenCursors";
// Horizontal plus vertical pixels per inch from which the large icons are
// the default: 120 dpi and more.
constexpr int kLargeIconsMinimumDpiSum = 240;

// Pulls any stored number to the nearer switch position: 7 becomes 1 and -3 becomes 0.
std::int32_t ClampSwitch(std::int32_t value) { return std::clamp(value, 0, 1); }

// At 96 dpi the sum is 96 + 96 = 192, which gives small icons; at 120 dpi it is exactly 240, which
// gives large ones. Without a screen device context the answer is small icons.
std::int32_t ScreenWantsLargeIcons() {
    HDC screen = GetDC(nullptr);
    if (screen == nullptr)
        return 0;
    const int dpiSum = GetDeviceCaps(screen, LOGPIXELSX) + GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpiSum >= kLargeIconsMinimumDpiSum ? 1 : 0;
}

void ReadInt(DM::XmlString& reader, const char* name, std::int32_t& value) {
    if (reader.FindElement(name, false, true))
        reader.ReadInt32(value);
}

}  // namespace

MiscSettings::MiscSettings() { Reset(); }

void MiscSettings::Reset() {
    largeIcons = ScreenWantsLargeIcons();
    rightClickBehaviour = 0;
    shadeBetweenCursors = false;
}

void MiscSettings::ReadFromFile(DM::XmlString& reader) {
    // Starts from the current flag, so that a missing element leaves the band's setting as it was.
    std::int32_t shade = shadeBetweenCursors ? 1 : 0;
    ReadInt(reader, kLargeIcons, largeIcons);
    ReadInt(reader, kRightClickBehaviour, rightClickBehaviour);
    ReadInt(reader, kShadeBetweenCursors, shade);
    largeIcons = ClampSwitch(largeIcons);
    rightClickBehaviour = ClampSwitch(rightClickBehaviour);
    shadeBetweenCursors = shade != 0;
}

void MiscSettings::WriteToFile(DM::XmlString& writer) {
    // Opens the group's own element, whereas ReadFromFile expects its caller to have entered it
    // already.
    writer.OpenElement(kElementName, true);
    writer.WriteInt64Element(kLargeIcons, largeIcons);
    writer.WriteInt64Element(kRightClickBehaviour, rightClickBehaviour);
    writer.WriteInt64Element(kShadeBetweenCursors, shadeBetweenCursors ? 1 : 0);
    writer.CloseElement(true);
}

void MiscSettings::LoadFromRegistry(CRegistryProfile& profile) {
    // The current value goes in as the default, which is what keeps it when the registry has none.
    largeIcons =
        ClampSwitch(static_cast<std::int32_t>(profile.GetProfileInt(kSection, kLargeIconsValue, largeIcons)));
    rightClickBehaviour = ClampSwitch(static_cast<std::int32_t>(
        profile.GetProfileInt(kSection, kRightClickBehaviourValue, rightClickBehaviour)));
    shadeBetweenCursors =
        profile.GetProfileInt(kSection, kShadeBetweenCursorsValue, shadeBetweenCursors ? 1 : 0) != 0;
}

void MiscSettings::SaveToRegistry(CRegistryProfile& profile) {
    profile.WriteProfileInt(kSection, kLargeIconsValue, largeIcons);
    profile.WriteProfileInt(kSection, kRightClickBehaviourValue, rightClickBehaviour);
    profile.WriteProfileInt(kSection, kShadeBetweenCursorsValue, shadeBetweenCursors ? 1 : 0);
}
