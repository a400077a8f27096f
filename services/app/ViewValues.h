// The process-wide view values that start-up loads from the section
// "Settings" and the main frame writes back when it closes: the tab strip's
// initial width, the graph's three "Align at" switches, its value column,
// and the colour choosers' custom colours.
#pragma once

#include <cstdint>

class CRegistryProfile;

struct ViewValues {
    std::int32_t initialTabBarWidth = 200;  // pixels
    bool alignAtFeatures = true;            // "FlagAlignment" bit 0: signal features
    bool alignAtFlags = true;               // bit 1: flags
    bool alignAtSamples = true;             // bit 2: samples
    bool valueColumn = true;                // the graph's sample bar is shown

    // The program's one set.
    static ViewValues& Instance();

    // Missing values keep the current ones; "CustomColors" fills the custom
    // colours from at most its first 64 bytes.
    void Load(CRegistryProfile& profile);
    void Save(CRegistryProfile& profile) const;

    // "FlagAlignment": bit 0 + 2 x bit 1 + 4 x bit 2 (higher bits ignored).
    std::int32_t FlagAlignmentBits() const;
    void SetFlagAlignmentBits(std::int32_t bits);
};
