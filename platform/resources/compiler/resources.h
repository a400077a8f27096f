// What the compiler produces: resources in their documented binary layouts,
// each under a type, a name and a language.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/resources/compiler/diagnostics.h"

namespace platform::rc {

// Resource type numbers, as Windows documents them.
enum ResourceType : std::uint16_t {
    kCursor = 1,
    kBitmap = 2,
    kIcon = 3,
    kMenu = 4,
    kDialog = 5,
    kString = 6,
    kAccelerator = 9,
    kRcData = 10,
    kGroupCursor = 12,
    kGroupIcon = 14,
    kVersion = 16,
    kHtml = 23,
    kToolbar = 241,  // the class library's tool-bar resource
};

// A type or a name: an ordinal, or a text (kept upper-cased, as names compare
// without regard to case).
struct ResourceName {
    bool isOrdinal = true;
    std::uint16_t ordinal = 0;
    std::wstring text;

    static ResourceName Ordinal(std::uint16_t ordinal) { return ResourceName{true, ordinal, {}}; }
    static ResourceName Text(const std::wstring& text);

    bool operator==(const ResourceName& other) const;
    bool operator<(const ResourceName& other) const;  // ordinals before texts
    std::string Describe() const;
};

struct CompiledResource {
    ResourceName type;
    ResourceName name;
    std::uint16_t language = 0;
    std::vector<std::uint8_t> data;
    SourceLocation where;
};

}  // namespace platform::rc
