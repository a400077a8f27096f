// A parsed image of compiled resources (the layout is in resource_format.h):
// what FindResourceW and LoadStringW read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/resource_format.h"
#include "platform/win32/types.h"

// A resource of an image: what an HRSRC points to.
struct HRSRC__ {
    std::uint32_t type;  // ordinal, or kNamedFlag | pool offset
    std::uint32_t name;
    WORD language;
    const BYTE* data;
    DWORD size;
};

namespace platform {

// A type or name as FindResourceW takes it: an ordinal (MAKEINTRESOURCEW), a
// text ("PNG"), or "#123" for the ordinal 123. Texts compare upper-cased.
struct ResourceKey {
    WORD ordinal = 0;
    std::string name;  // upper-cased UTF-8; empty for an ordinal

    static ResourceKey From(LPCWSTR typeOrName);
    static ResourceKey Ordinal(WORD ordinal) { return ResourceKey{ordinal, {}}; }
};

// The language FindResourceW takes when none is asked for: a language-neutral
// resource, else US English, else the lowest language there is.
constexpr WORD kDefaultResourceLanguage = 0x0409;

// A parsed, validated image over bytes that the owner keeps alive.
class ResourceImage {
public:
    // False when the bytes are not a whole, consistent image.
    bool Parse(const BYTE* bytes, std::size_t size);

    // The resource of that type and name in the given language, or in the
    // default order of languages when language is null.
    const HRSRC__* Find(const ResourceKey& type, const ResourceKey& name, const WORD* language = nullptr) const;
    // Whether the image has a resource of that type (of that name).
    bool Has(const ResourceKey& type, const ResourceKey* name = nullptr) const;

    // The string of the string table with that id (bundle id / 16 + 1), or null
    // when the table has no (or an empty) string there. The text lives as long
    // as the image.
    const std::wstring* String(UINT id) const;

private:
    // The text of a named type or name, empty for an ordinal.
    std::string_view NameText(std::uint32_t typeOrName) const;
    bool Matches(std::uint32_t stored, const ResourceKey& key) const;

    const BYTE* m_bytes = nullptr;
    std::size_t m_size = 0;
    std::vector<HRSRC__> m_entries;
    std::string_view m_pool;

    mutable std::mutex m_stringsMutex;
    mutable std::map<const HRSRC__*, std::unique_ptr<std::wstring[]>> m_bundles;  // 16 strings each
};

}  // namespace platform
