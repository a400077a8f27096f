/*
 * Answers the Win32 resource calls from a module's parsed resource image. The FindResource calls
 * turn type and name into keys and return a handle to the matching image entry; LoadResource and
 * SizeofResource read the address and size out of that handle, so nothing is copied or needs
 * freeing. LoadStringW takes no handle and asks the image for decoded text.
 */
#include "platform/win32/resource.h"

#include <algorithm>
#include <cstring>

#include "platform/win32/internal/resource_image.h"

namespace {

// Finds a resource in a language, or in the default order when language is null.
HRSRC Find(HMODULE module, LPCWSTR type, LPCWSTR name, const WORD* language) {
    const platform::ResourceImage* image = platform::ModuleResources(module);
    if (image == nullptr) {
        // A null handle stands for the program, so a missing image there means no resources rather
        // than a bad handle.
        SetLastError(module ? ERROR_INVALID_HANDLE : ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    if (name == nullptr || type == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const platform::ResourceKey typeKey = platform::ResourceKey::From(type);
    const platform::ResourceKey nameKey = platform::ResourceKey::From(name);
    const HRSRC__* found = image->Find(typeKey, nameKey, language);
    // The error names the first part that fails, type before name. The language error arises only
    // through FindResourceExW, since a null language accepts any entry matching type and name.
    if (found == nullptr)
        SetLastError(!image->Has(typeKey)            ? ERROR_RESOURCE_TYPE_NOT_FOUND
                     : !image->Has(typeKey, &nameKey) ? ERROR_RESOURCE_NAME_NOT_FOUND
                                                      : ERROR_RESOURCE_LANG_NOT_FOUND);
    return const_cast<HRSRC>(found);
}

}  // namespace

HRSRC FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType) { return Find(hModule, lpType, lpName, nullptr); }

HRSRC FindResourceExW(HMODULE hModule, LPCWSTR lpType, LPCWSTR lpName, WORD wLanguage) {
    return Find(hModule, lpType, lpName, &wLanguage);
}

HGLOBAL LoadResource(HMODULE hModule, HRSRC hResInfo) {
    if (hResInfo == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return const_cast<BYTE*>(hResInfo->data);
}

LPVOID LockResource(HGLOBAL hResData) { return hResData; }

DWORD SizeofResource(HMODULE hModule, HRSRC hResInfo) {
    if (hResInfo == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return hResInfo->size;
}

int LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax) {
    if (lpBuffer == nullptr || cchBufferMax < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const platform::ResourceImage* image = platform::ModuleResources(hInstance);
    const std::wstring* text = image ? image->String(uID) : nullptr;
    if (text == nullptr) {
        if (cchBufferMax > 0)
            lpBuffer[0] = L'\0';
        SetLastError(image ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_DATA_NOT_FOUND);
        return 0;
    }
    // This test must precede the subtraction below, which would wrap for 0. lpBuffer serves as
    // storage for a pointer here, and the image keeps owning the text.
    if (cchBufferMax == 0) {
        const wchar_t* pointer = text->c_str();
        std::memcpy(lpBuffer, &pointer, sizeof pointer);
        return static_cast<int>(text->size());
    }
    // With room for 5 and a text of 9, 4 characters and the terminator are written and 4 is
    // returned.
    std::size_t count = std::min<std::size_t>(text->size(), static_cast<std::size_t>(cchBufferMax) - 1);
    std::memcpy(lpBuffer, text->data(), count * sizeof(wchar_t));
    lpBuffer[count] = L'\0';
    return static_cast<int>(count);
}
