// PluginContext is the record a document hands to every data-type plug-in it
// creates (the document keeps it as COrvalenDoc::PluginContext). It lives
// here, below the document, because the plug-ins read it. The document owns
// it and everything it points at, and it outlives every plug-in made with it;
// the plug-ins keep the pointer and only read through it.
#pragma once

#include <cstdint>
#include <vector>

#include "datatypes/AutoFormatFlags.h"
#include "datatypes/DataTypeViewSettings.h"

class IEnumTypeDefinitionProvider;

struct PluginContext {
    // The marker style number that stands for "no marker".
    static constexpr std::int32_t kNoMarkerStyle = 11;

    // The view setting "CompactGraphView": smaller rows and margins.
    const bool* compactGraphView = nullptr;
    // The view setting "AutoFormat".
    const AutoFormatFlags* autoFormatFlags = nullptr;
    // Where the "Enumeration" properties find their choices, in this order
    // (CEnumTypeProperty::SetEnumTypes takes this list as it stands): the
    // document puts its EnumTypeDefinitionStore here at construction.
    std::vector<IEnumTypeDefinitionProvider*> enumTypeProviders;
    // The marker style a plug-in draws with while its own "Marker Style" is 0.
    std::int32_t defaultMarkerStyle = kNoMarkerStyle;

    // Points the two view-setting fields at the values of the program's
    // settings, which outlive every document.
    void UseViewSettings(const DataTypeViewSettings& settings) {
        compactGraphView = &settings.compactGraphView;
        autoFormatFlags = &settings.autoFormat;
    }
};
