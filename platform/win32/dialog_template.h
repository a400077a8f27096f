// Reading and writing a dialog template in its documented layouts: the
// extended one (DLGTEMPLATEEX with DLGITEMTEMPLATEEX items), the form the
// resource compiler writes, and the classic one (DLGTEMPLATE with
// DLGITEMTEMPLATE items): for the dialog manager and for code that reads
// and rewrites templates.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/win32/types.h"

namespace platform {

// A menu, class or title field: absent, an ordinal (0xFFFF, then the ordinal) or a text.
struct NameOrOrdinal {
    bool isOrdinal = false;
    WORD ordinal = 0;
    std::wstring text;

    bool IsEmpty() const { return !isOrdinal && text.empty(); }
};

struct DialogItemTemplate {
    DWORD helpId = 0;
    DWORD exStyle = 0;
    DWORD style = 0;
    SHORT x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    DWORD id = 0;
    NameOrOrdinal windowClass;  // ordinals 0x80 button, 0x81 edit, 0x82 static, 0x83 list box,
                                // 0x84 scroll bar, 0x85 combo box
    NameOrOrdinal title;
    std::vector<BYTE> creationData;
};

struct DialogTemplate {
    WORD version = 0;    // 1 in the extended form, 0 in the classic one
    WORD signature = 0;  // 0xFFFF in the extended form, 0 in the classic one
    DWORD helpId = 0;
    DWORD exStyle = 0;
    DWORD style = 0;
    SHORT x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    NameOrOrdinal menu;
    NameOrOrdinal windowClass;
    std::wstring title;
    // Present when the style has DS_SETFONT (0x40).
    bool hasFont = false;
    WORD pointSize = 0;
    WORD weight = 0;
    BYTE italic = 0;
    BYTE charset = 0;
    std::wstring typeface;
    std::vector<DialogItemTemplate> items;
};

// Reads size bytes at data in either form; false when they are not a whole
// template. The classic form has no help ids, weight, italic or character set.
bool ReadDialogTemplate(const void* data, std::size_t size, DialogTemplate* dialog);

// The bytes of a template in the form its signature names; DS_SETFONT
// follows hasFont.
std::vector<BYTE> WriteDialogTemplate(const DialogTemplate& dialog);

}  // namespace platform
