/*
 * Reads a compiled resource image in place and looks up its entries. Parse checks the header and
 * each entry's offsets once, so later lookups can follow names and data without testing them
 * against the image again. Find and Has compare ResourceKeys with the entries one by one. String
 * gets its bundle through Find, decodes it on first use and caches it under a mutex. Entries point
 * into the caller's bytes, which must outlive their use.
 */
#include "platform/win32/internal/resource_image.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/win32/casefold.h"
#include "platform/win32/utf16.h"
#include "platform/win32/utf8.h"

namespace platform {
namespace {

using namespace resource_image;

static_assert(std::endian::native == std::endian::little, "the image is read in place as little-endian");

constexpr WORD kStringType = 6;  // RT_STRING

std::uint32_t U32(const BYTE* p) {
    std::uint32_t value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

WORD U16(const BYTE* p) {
    WORD value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

// True when [offset, offset + size) lies within limit.
bool Within(std::uint64_t offset, std::uint64_t size, std::uint64_t limit) {
    // Subtracting after the first test avoids an overflowing sum: offset 90, size 20 and limit 100
    // fail because 20 exceeds 10.
    return offset <= limit && size <= limit - offset;
}

int LanguageRank(WORD language) {
    if (language == 0)
        return 0;
    if (language == kDefaultResourceLanguage)
        return 1;
    return 2;
}

}  // namespace

ResourceKey ResourceKey::From(LPCWSTR typeOrName) {
    auto value = reinterpret_cast<ULONG_PTR>(typeOrName);
    if ((value >> 16) == 0)
        return Ordinal(static_cast<WORD>(value));
    std::wstring_view text(typeOrName);
    if (!text.empty() && text[0] == L'#') {
        unsigned long number = 0;
        for (wchar_t c : text.substr(1)) {
            if (c < L'0' || c > L'9')
                return ResourceKey{0, "#"};  // names nothing
            number = number * 10 + static_cast<unsigned long>(c - L'0');
            // Testing after each digit keeps number from overflowing: "#65535" passes and "#65536"
            // is refused.
            if (number > 0xFFFF)
                return ResourceKey{0, "#"};
        }
        return Ordinal(static_cast<WORD>(number));
    }
    // Folding case here lets Matches compare with the pool's names by plain equality.
    return ResourceKey{0, WideToUtf8(FoldCase(text))};
}

bool ResourceImage::Parse(const BYTE* bytes, std::size_t size) {
    // Bundles are keyed by entry address, so both are cleared together. Handles and string
    // pointers given out earlier become invalid.
    m_entries.clear();
    m_bundles.clear();
    if (bytes == nullptr || size < kHeaderSize || std::memcmp(bytes, kMagic, sizeof kMagic) != 0)
        return false;
    const std::uint32_t version = U32(bytes + 8), count = U32(bytes + 12), poolOffset = U32(bytes + 16),
                        poolSize = U32(bytes + 20), total = U32(bytes + 24);
    // The entry table must end before the pool begins: 3 entries take 60 bytes after the 32-byte
    // header, so poolOffset must be at least 92. The 64-bit product cannot overflow.
    if (version != kFormatVersion || total > size || !Within(poolOffset, poolSize, total) ||
        !Within(kHeaderSize, std::uint64_t{count} * kEntrySize, poolOffset))
        return false;
    m_bytes = bytes;
    m_size = total;
    m_pool = std::string_view(reinterpret_cast<const char*>(bytes + poolOffset), poolSize);
    // A named value needs a terminator at or after its offset within the pool, because NameText
    // reads up to the null without a length.
    const auto validName = [&](std::uint32_t value) {
        if (!(value & kNamedFlag))
            return value <= 0xFFFF;
        std::uint32_t offset = value & ~kNamedFlag;
        return offset < m_pool.size() && m_pool.find('\0', offset) != std::string_view::npos;
    };
    m_entries.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const BYTE* e = bytes + kHeaderSize + std::size_t{i} * kEntrySize;
        HRSRC__ entry{U32(e), U32(e + 4), U16(e + 8), nullptr, U32(e + 16)};
        const std::uint32_t dataOffset = U32(e + 12);
        if (!validName(entry.type) || !validName(entry.name) || !Within(dataOffset, entry.size, total)) {
            // One bad entry rejects the whole image and leaves nothing to find.
            m_entries.clear();
            return false;
        }
        entry.data = bytes + dataOffset;
        m_entries.push_back(entry);
    }
    return true;
}

std::string_view ResourceImage::NameText(std::uint32_t typeOrName) const {
    if (!(typeOrName & resource_image::kNamedFlag))
        return {};
    return std::string_view(m_pool.data() + (typeOrName & ~resource_image::kNamedFlag));
}

bool ResourceImage::Matches(std::uint32_t stored, const ResourceKey& key) const {
    if (key.name.empty())
        return !(stored & resource_image::kNamedFlag) && stored == key.ordinal;
    return (stored & resource_image::kNamedFlag) && NameText(stored) == key.name;
}

const HRSRC__* ResourceImage::Find(const ResourceKey& type, const ResourceKey& name, const WORD* language) const {
    const HRSRC__* best = nullptr;
    for (const HRSRC__& entry : m_entries) {
        if (!Matches(entry.type, type) || !Matches(entry.name, name))
            continue;
        // A given language must match exactly; there is no fallback to neutral.
        if (language) {
            if (entry.language == *language)
                return &entry;
            continue;
        }
        // Rank decides first, then the lower language number, so 0x0407 wins over 0x040C when no
        // better-ranked entry exists.
        if (!best || LanguageRank(entry.language) < LanguageRank(best->language) ||
            (LanguageRank(entry.language) == LanguageRank(best->language) && entry.language < best->language))
            best = &entry;
    }
    return best;
}

bool ResourceImage::Has(const ResourceKey& type, const ResourceKey* name) const {
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const HRSRC__& entry) {
        return Matches(entry.type, type) && (!name || Matches(entry.name, *name));
    });
}

const std::wstring* ResourceImage::String(UINT id) const {
    if (id > 0xFFFF)
        return nullptr;
    // Bundles are numbered from 1 and hold 16 strings each: id 40 is slot 8 of bundle 3.
    const HRSRC__* bundle = Find(ResourceKey::Ordinal(kStringType), ResourceKey::Ordinal(static_cast<WORD>(id / 16 + 1)));
    if (!bundle)
        return nullptr;
    // The lock covers lookup and first decoding. An array is filled once and stays at its heap
    // address, so the returned pointer outlasts the lock, until the next Parse.
    std::lock_guard lock(m_stringsMutex);
    std::unique_ptr<std::wstring[]>& strings = m_bundles[bundle];
    if (!strings) {
        // Sixteen counted UTF-16 strings, read as far as the bundle holds them.
        strings = std::make_unique<std::wstring[]>(16);
        std::size_t offset = 0;
        for (int i = 0; i < 16 && offset + 2 <= bundle->size; ++i) {
            std::size_t length = U16(bundle->data + offset);
            offset += 2;
            // A count running past the bundle is cut: with 8 bytes left, a claimed 9 becomes 4.
            length = std::min<std::size_t>(length, (bundle->size - offset) / 2);
            std::u16string units(length, u'\0');
            for (std::size_t u = 0; u < length; ++u)
                units[u] = static_cast<char16_t>(U16(bundle->data + offset + 2 * u));
            offset += 2 * length;
            strings[i] = Utf16ToWide(units);
        }
    }
    const std::wstring& text = strings[id % 16];
    // An empty slot counts as a missing string, so both give null.
    return text.empty() ? nullptr : &text;
}

}  // namespace platform
