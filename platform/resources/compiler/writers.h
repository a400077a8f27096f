// The documented binary layouts of the resources, from what the parser read.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/resources/compiler/diagnostics.h"

namespace platform::rc {

using Bytes = std::vector<std::uint8_t>;

// A menu, class or title field of a dialog template.
struct NameOrOrdinalSpec {
    bool present = false;
    bool isOrdinal = false;
    std::uint16_t ordinal = 0;
    std::wstring text;
};

struct ControlSpec {
    std::uint32_t helpId = 0, exStyle = 0, style = 0;
    std::int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::uint32_t id = 0;
    NameOrOrdinalSpec windowClass, title;
};

struct DialogSpec {
    std::uint32_t helpId = 0, exStyle = 0, style = 0;
    std::int16_t x = 0, y = 0, cx = 0, cy = 0;
    NameOrOrdinalSpec menu, windowClass;
    std::wstring title;
    std::uint16_t pointSize = 0, weight = 0;  // written when style has DS_SETFONT
    std::uint8_t italic = 0, charset = 0;
    std::wstring typeface;
    std::vector<ControlSpec> controls;
};

// DLGTEMPLATEEX with DLGITEMTEMPLATEEX items.
Bytes WriteDialog(const DialogSpec& dialog);

struct MenuItemSpec {
    bool popup = false;
    std::wstring text;
    std::uint16_t id = 0;
    std::uint16_t flags = 0;  // MF_ flags; a separator is MF_SEPARATOR with id 0 and no text
    std::vector<MenuItemSpec> children;
};

// MENUITEMTEMPLATEHEADER and the items; MF_END marks the last item of each level.
Bytes WriteMenu(const std::vector<MenuItemSpec>& items);

struct AcceleratorSpec {
    std::uint16_t flags = 0;  // FVIRTKEY, FNOINVERT, FSHIFT, FCONTROL, FALT
    std::uint16_t key = 0;
    std::uint16_t id = 0;
};

// 8-byte entries; the last is marked with 0x80.
Bytes WriteAccelerators(const std::vector<AcceleratorSpec>& entries);

// Sixteen counted UTF-16 strings; a missing one has the count 0.
Bytes WriteStringBundle(const std::array<std::optional<std::wstring>, 16>& strings);

struct VersionNodeSpec {
    std::wstring key;
    bool isBlock = false;
    bool isText = false;
    std::wstring text;
    Bytes binary;
    std::vector<VersionNodeSpec> children;
};

struct VersionSpec {
    std::uint32_t fileVersionMS = 0, fileVersionLS = 0, productVersionMS = 0, productVersionLS = 0;
    std::uint32_t fileFlagsMask = 0, fileFlags = 0, fileOS = 0, fileType = 0, fileSubtype = 0;
    std::vector<VersionNodeSpec> children;
};

// VS_VERSIONINFO with its VS_FIXEDFILEINFO and the StringFileInfo and VarFileInfo tree.
Bytes WriteVersion(const VersionSpec& version);

// The class library's tool-bar resource: version 1, button size, item ids (0 for a separator).
Bytes WriteToolbar(std::uint16_t width, std::uint16_t height, const std::vector<std::uint16_t>& ids);

// A bitmap resource is its .bmp file without the 14-byte file header.
Bytes BitmapFromFile(const Bytes& file, const SourceLocation& where);

// An .ico or .cur file as a group resource and its images; the images get the
// ordinals nextId, nextId + 1, ... (nextId is advanced).
struct IconGroup {
    Bytes group;
    std::vector<std::pair<std::uint16_t, Bytes>> images;
};
IconGroup IconGroupFromFile(const Bytes& file, bool cursor, std::uint16_t& nextId, const SourceLocation& where);

}  // namespace platform::rc
