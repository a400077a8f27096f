// The two view settings that the data-type plug-ins read through their plug-in
// context. The program's view settings own one of these and save its values
// under the names below.
#pragma once

#include "datatypes/AutoFormatFlags.h"

struct DataTypeViewSettings {
    static constexpr const char* kCompactGraphViewName = "CompactGraphView";
    static constexpr const char* kAutoFormatName = "AutoFormat";

    // Smaller default heights and margins for new curves.
    bool compactGraphView = false;
    // Starts at AutoFormatFlags::GetDefault().
    AutoFormatFlags autoFormat;

    // Both back to their defaults, as the view settings' reset does.
    void Reset() {
        compactGraphView = false;
        autoFormat = AutoFormatFlags();
    }
};
