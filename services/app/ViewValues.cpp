/*
 * Moves one shared set of view settings between memory and the registry. Load and Save must keep
 * using the same value names and bit layout. The custom colours are not members of the set: Load
 * copies them into the colour chooser's own buffer, and Save writes them from there.
 */
#include "services/app/ViewValues.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "controls/CColorChooser.h"
#include "platform/mfc/registry_profile.h"

namespace {
constexpr const wchar_t* kSection = L"Settings";
}  // namespace

ViewValues& ViewValues::Instance() {
    static ViewValues values;
    return values;
}

std::int32_t ViewValues::FlagAlignmentBits() const {
    // Features and samples on with flags off gives 1 + 0 + 4 = 5, and the setter turns 5 back into
    // the same three switches.
    return (alignAtFeatures ? 1 : 0) + (alignAtFlags ? 2 : 0) + (alignAtSamples ? 4 : 0);
}

void ViewValues::SetFlagAlignmentBits(std::int32_t bits) {
    alignAtFeatures = (bits & 1) != 0;
    alignAtFlags = (bits & 2) != 0;
    alignAtSamples = (bits & 4) != 0;
}

void ViewValues::Load(CRegistryProfile& profile) {
    initialTabBarWidth =
        static_cast<std::int32_t>(profile.GetProfileInt(kSection, L"InitialTabBarWidth", initialTabBarWidth));
    // The default 255 has bits 0 to 2 set, so it switches all three alignments on.
    SetFlagAlignmentBits(static_cast<std::int32_t>(profile.GetProfileInt(kSection, L"FlagAlignment", 255)));
    valueColumn = profile.GetProfileInt(kSection, L"ValueColumn", valueColumn ? 1 : 0) != 0;
    BYTE* data = nullptr;
    UINT bytes = 0;
    if (profile.GetProfileBinary(kSection, L"CustomColors", &data, &bytes) && data) {
        // A longer stored value is cut to the buffer's size, and a shorter one leaves the colours
        // after it unchanged.
        const UINT taken = std::min<UINT>(bytes, static_cast<UINT>(CColorChooser::GetCustomColorsSize()));
        std::memcpy(CColorChooser::GetCustomColors(), data, taken);
    }
    delete[] data;
}

void ViewValues::Save(CRegistryProfile& profile) const {
    profile.WriteProfileBinary(kSection, L"CustomColors", reinterpret_cast<LPBYTE>(CColorChooser::GetCustomColors()),
                               static_cast<UINT>(CColorChooser::GetCustomColorsSize()));
    profile.WriteProfileInt(kSection, L"InitialTabBarWidth", initialTabBarWidth);
    profile.WriteProfileInt(kSection, L"FlagAlignment", FlagAlignmentBits());
    profile.WriteProfileInt(kSection, L"ValueColumn", valueColumn ? 1 : 0);
}
