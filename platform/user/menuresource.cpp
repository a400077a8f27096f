// Menus built from the binary menu template of a resource.
#include "platform/user/menu.h"

#include "platform/win32/errors.h"
#include "platform/win32/resource.h"
#include "platform/win32/utf16.h"

#include <cstdint>
#include <string>

namespace {

constexpr WORD kMenuEnd = 0x0080;  // MF_END: the last item of its level

// Reads the template's 16-bit little-endian units; every read is bounded by
// the resource's size, so a damaged template fails instead of overrunning.
class TemplateReader {
public:
    TemplateReader(const BYTE* data, std::size_t size) : data_(data), size_(size) {}

    bool Word(WORD* out) {
        if (at_ + 2 > size_)
            return false;
        *out = static_cast<WORD>(data_[at_] | (data_[at_ + 1] << 8));
        at_ += 2;
        return true;
    }
    bool Text(std::wstring* out) {
        std::u16string units;
        for (;;) {
            WORD unit = 0;
            if (!Word(&unit))
                return false;
            if (unit == 0)
                break;
            units.push_back(static_cast<char16_t>(unit));
        }
        *out = platform::Utf16ToWide(units);
        return true;
    }
    bool Skip(std::size_t bytes) {
        if (at_ + bytes > size_)
            return false;
        at_ += bytes;
        return true;
    }

private:
    const BYTE* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

constexpr int kDeepestLevel = 32;  // nesting beyond this is a damaged template

bool ReadItems(TemplateReader& in, HMENU menu, int level) {
    if (level > kDeepestLevel)
        return false;
    for (;;) {
        WORD flags = 0;
        if (!in.Word(&flags))
            return false;
        bool last = (flags & kMenuEnd) != 0;
        UINT itemFlags = flags & ~kMenuEnd;
        std::wstring text;
        if (flags & MF_POPUP) {
            if (!in.Text(&text))
                return false;
            HMENU popup = CreatePopupMenu();
            if (!ReadItems(in, popup, level + 1)) {
                DestroyMenu(popup);
                return false;
            }
            AppendMenuW(menu, itemFlags | MF_POPUP, reinterpret_cast<UINT_PTR>(popup), text.c_str());
        } else {
            WORD id = 0;
            if (!in.Word(&id) || !in.Text(&text))
                return false;
            // MENUITEM SEPARATOR is written as an empty item with id 0.
            if (text.empty() && id == 0 && !(itemFlags & (MF_BITMAP | MF_OWNERDRAW)))
                itemFlags |= MF_SEPARATOR;
            AppendMenuW(menu, itemFlags, id, text.c_str());
        }
        if (last)
            return true;
    }
}

HMENU FromTemplate(const BYTE* data, std::size_t size) {
    TemplateReader in(data, size);
    WORD version = 0, headerSize = 0;
    if (!in.Word(&version) || !in.Word(&headerSize) || version != 0 || !in.Skip(headerSize)) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    HMENU menu = CreateMenu();
    if (!ReadItems(in, menu, 0)) {
        DestroyMenu(menu);
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    return menu;
}

}  // namespace

HMENU LoadMenuW(HINSTANCE hInstance, LPCWSTR lpMenuName) {
    HRSRC found = FindResourceW(hInstance, lpMenuName, RT_MENU);
    if (!found)
        return nullptr;
    HGLOBAL loaded = LoadResource(hInstance, found);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    return FromTemplate(static_cast<const BYTE*>(bytes), SizeofResource(hInstance, found));
}

HMENU LoadMenuIndirectW(const void* lpMenuTemplate) {
    // Without a size the template is trusted to end with its MF_END items.
    return lpMenuTemplate ? FromTemplate(static_cast<const BYTE*>(lpMenuTemplate), SIZE_MAX) : nullptr;
}
