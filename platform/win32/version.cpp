/*
 * Turns a file's version resource into one self-contained block and answers path queries against
 * it. BuildBlock does the loading and layout for both the size call and the fill call, so each of
 * them reads the file anew. VerQueryValueW needs a block that GetFileVersionInfoW has filled: it
 * walks the raw node tree and, for a text, looks up the node's value offset in the appended table
 * to find the wide copy. The table stores offsets from the block's start, so the block can be
 * copied elsewhere, but the pointers handed out point into it and last only as long as it does.
 */
#include "platform/win32/version.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/win32/casefold.h"
#include "platform/win32/module.h"
#include "platform/win32/resource.h"
#include "platform/win32/internal/resource_image.h"
#include "platform/win32/utf16.h"

namespace {

// Marks the wchar_t texts that follow the raw resource in a block.
constexpr std::uint32_t kWideTextsMagic = 0x5857564F;  // "OVWX"
constexpr WORD kTextValue = 1;

// Rounds up to a multiple of alignment: 38 becomes 40 for an alignment of 4, and 40 stays 40.
std::size_t Align(std::size_t offset, std::size_t alignment) { return (offset + alignment - 1) / alignment * alignment; }

// Copies the bytes instead of casting the pointer, so p needs no particular alignment.
WORD U16(const BYTE* p) {
    WORD value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

std::uint32_t U32(const BYTE* p) {
    std::uint32_t value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

// Overwrites in place and does not grow out, which must already reach offset + 4.
void PutU32(std::vector<BYTE>& out, std::size_t offset, std::uint32_t value) {
    std::memcpy(out.data() + offset, &value, sizeof value);
}

// One node of a VS_VERSIONINFO tree: wLength, wValueLength, wType, the key,
// the value and the children, each start 32-bit aligned.
struct Node {
    // All offsets here count from the start of the block, not from the parent node.
    std::size_t offset = 0;
    // One past the node's last byte, with its children included.
    std::size_t end = 0;
    WORD type = 0;
    std::u16string key;
    std::size_t valueOffset = 0;
    // In bytes for text and binary values alike, and cut off at the node's end.
    std::size_t valueBytes = 0;
    // At or beyond end when the node has no children; ForEachChild then visits nothing.
    std::size_t childrenOffset = 0;
};

// Reads the node at offset, which must end by limit.
bool ReadNode(const BYTE* block, std::size_t offset, std::size_t limit, Node* node) {
    if (offset + 6 > limit)
        return false;
    const WORD length = U16(block + offset), valueLength = U16(block + offset + 2);
    node->offset = offset;
    node->end = offset + length;
    node->type = U16(block + offset + 4);
    // A length below the six header bytes is refused, since a child of length 0 would keep
    // ForEachChild at the same offset forever.
    if (length < 6 || node->end > limit)
        return false;
    node->key.clear();
    std::size_t at = offset + 6;
    for (;; at += 2) {
        if (at + 2 > node->end)
            return false;
        char16_t c = U16(block + at);
        if (c == 0)
            break;
        node->key += c;
    }
    // Skips the key's terminator and the padding. For the root, the 15 units of "VS_VERSION_INFO"
    // put the terminator at 36, so the value starts at Align(38, 4) = 40; its 52 bytes of
    // VS_FIXEDFILEINFO then put the children at 92.
    node->valueOffset = Align(at + 2 - offset, 4) + offset;
    // A text's wValueLength counts 16-bit units, so 5 means 10 bytes.
    node->valueBytes = node->type == kTextValue ? std::size_t{valueLength} * 2 : valueLength;
    // A node that ends right after its key may lack the padding; without this the subtraction
    // below would wrap around.
    if (node->valueOffset > node->end)
        node->valueOffset = node->end;
    node->valueBytes = std::min(node->valueBytes, node->end - node->valueOffset);
    node->childrenOffset = Align(node->valueOffset + node->valueBytes - offset, 4) + offset;
    return true;
}

// Stops at the first child that cannot be read or for which visit returns false. The same child
// object is refilled for each step, so a visitor must copy what it wants to keep.
template <class Visit>
void ForEachChild(const BYTE* block, const Node& parent, Visit&& visit) {
    Node child;
    for (std::size_t at = parent.childrenOffset; at < parent.end; at = Align(child.end - parent.offset, 4) + parent.offset) {
        if (!ReadNode(block, at, parent.end, &child) || !visit(child))
            return;
    }
}

// The texts of every text value, with the offsets of their raw values.
void CollectTexts(const BYTE* block, const Node& node, std::vector<std::pair<std::size_t, std::wstring>>& texts) {
    // VerQueryValueW tests the same condition before it asks for a wide text, so the two must
    // change together. An empty text gets an entry too.
    if (node.type == kTextValue && node.valueBytes > 0) {
        std::u16string units;
        for (std::size_t at = node.valueOffset; at + 2 <= node.valueOffset + node.valueBytes; at += 2) {
            char16_t c = U16(block + at);
            if (c == 0)
                break;
            units += c;
        }
        texts.emplace_back(node.valueOffset, platform::Utf16ToWide(units));
    }
    ForEachChild(block, node, [&](const Node& child) {
        CollectTexts(block, child, texts);
        return true;
    });
}

// The version block of a file: the raw resource, aligned, then a table of
// (raw value offset, wide text offset) pairs and the wchar_t texts.
bool BuildBlock(LPCWSTR file, std::vector<BYTE>& block) {
    if (file == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    HMODULE module = LoadLibraryExW(file, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (module == nullptr) {
        // Any load failure other than a missing module is reported as a file without a version
        // resource.
        SetLastError(GetLastError() == ERROR_MOD_NOT_FOUND ? ERROR_FILE_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
        return false;
    }
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(VS_VERSION_INFO), RT_VERSION);
    Node root;
    bool ok = found && ReadNode(found->data, 0, found->size, &root);
    if (ok) {
        std::vector<std::pair<std::size_t, std::wstring>> texts;
        CollectTexts(found->data, root, texts);
        // WideText computes this position again from the root's length, so both must use the same
        // formula.
        const std::size_t tableOffset = Align(root.end, 8);
        // Eight bytes hold the magic and the count, and each text takes an eight-byte pair. With
        // root.end 700 and two texts, the table is at 704 and the texts start at 728.
        std::size_t textOffset = tableOffset + 8 + texts.size() * 8;
        std::size_t size = textOffset;
        for (const auto& text : texts)
            size += (text.second.size() + 1) * sizeof(wchar_t);
        block.assign(size, 0);
        std::memcpy(block.data(), found->data, root.end);
        PutU32(block, tableOffset, kWideTextsMagic);
        PutU32(block, tableOffset + 4, static_cast<std::uint32_t>(texts.size()));
        for (std::size_t i = 0; i < texts.size(); ++i) {
            PutU32(block, tableOffset + 8 + i * 8, static_cast<std::uint32_t>(texts[i].first));
            PutU32(block, tableOffset + 12 + i * 8, static_cast<std::uint32_t>(textOffset));
            std::memcpy(block.data() + textOffset, texts[i].second.c_str(),
                        (texts[i].second.size() + 1) * sizeof(wchar_t));
            textOffset += (texts[i].second.size() + 1) * sizeof(wchar_t);
        }
    }
    // Released only now because the copying above reads found->data.
    FreeLibrary(module);
    if (!ok)
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return ok;
}

// The wchar_t text that a block holds for the raw value at valueOffset.
const wchar_t* WideText(const BYTE* block, const Node& root, std::size_t valueOffset) {
    const std::size_t tableOffset = Align(root.end, 8);
    if (U32(block + tableOffset) != kWideTextsMagic)
        return nullptr;
    const std::uint32_t count = U32(block + tableOffset + 4);
    // ReadNode computes the same value offsets from the copied bytes as it did from the resource,
    // so an exact match is enough.
    for (std::uint32_t i = 0; i < count; ++i)
        if (U32(block + tableOffset + 8 + i * 8) == valueOffset)
            return reinterpret_cast<const wchar_t*>(block + U32(block + tableOffset + 12 + i * 8));
    return nullptr;
}

}  // namespace

DWORD GetFileVersionInfoSizeW(LPCWSTR lptstrFilename, LPDWORD lpdwHandle) {
    if (lpdwHandle)
        *lpdwHandle = 0;
    std::vector<BYTE> block;
    return BuildBlock(lptstrFilename, block) ? static_cast<DWORD>(block.size()) : 0;
}

BOOL GetFileVersionInfoW(LPCWSTR lptstrFilename, DWORD dwHandle, DWORD dwLen, LPVOID lpData) {
    std::vector<BYTE> block;
    if (lpData == nullptr || !BuildBlock(lptstrFilename, block))
        return FALSE;
    // Checked before anything is copied, so a buffer that is too small stays untouched.
    if (dwLen < block.size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(lpData, block.data(), block.size());
    return TRUE;
}

BOOL VerQueryValueW(LPCVOID pBlock, LPCWSTR lpSubBlock, LPVOID* lplpBuffer, PUINT puLen) {
    // Cleared first, so that a failed query leaves null and 0 behind.
    if (lplpBuffer)
        *lplpBuffer = nullptr;
    if (puLen)
        *puLen = 0;
    if (pBlock == nullptr || lpSubBlock == nullptr || lplpBuffer == nullptr)
        return FALSE;
    const BYTE* block = static_cast<const BYTE*>(pBlock);
    Node root;
    if (!ReadNode(block, 0, U16(block), &root))
        return FALSE;
    Node node = root;
    std::wstring_view path(lpSubBlock);
    // Empty parts are skipped, so "\" stays at the root and yields its fixed info, and a leading
    // or doubled backslash changes nothing.
    while (!path.empty()) {
        std::size_t separator = path.find(L'\\');
        std::wstring_view part = path.substr(0, separator);
        // The check for npos matters: npos + 1 wraps to 0, which would give the whole path again
        // and never end the loop.
        path = separator == std::wstring_view::npos ? std::wstring_view() : path.substr(separator + 1);
        if (part.empty())
            continue;
        const std::wstring wanted = platform::FoldCase(part);
        bool found = false;
        ForEachChild(block, node, [&](const Node& child) {
            found = platform::FoldCase(platform::Utf16ToWide(child.key)) == wanted;
            // ForEachChild still refers to node as its parent, so this is sound only because the
            // visitor returns false next and the walk stops.
            if (found)
                node = child;
            return !found;
        });
        if (!found)
            return FALSE;
    }
    // A node without a value, such as StringFileInfo, takes the raw branch below and succeeds with
    // length 0.
    if (node.type == kTextValue && node.valueBytes > 0) {
        const wchar_t* text = WideText(block, root, node.valueOffset);
        if (text == nullptr)
            return FALSE;
        *lplpBuffer = const_cast<wchar_t*>(text);
        if (puLen)
            *puLen = static_cast<UINT>(std::wcslen(text) + 1);
        return TRUE;
    }
    *lplpBuffer = const_cast<BYTE*>(block + node.valueOffset);
    if (puLen)
        *puLen = static_cast<UINT>(node.valueBytes);
    return TRUE;
}
