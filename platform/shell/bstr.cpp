/*
 * Allocates, measures and frees BSTRs: the caller's pointer leads to the text, its byte length
 * sits in the four bytes just before it, and freeing steps back over the whole prefix to the block
 * that calloc returned.
 */
#include "platform/shell/objbase.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

// The 4-byte length prefix, kept 8 bytes before the text so that the text
// stays aligned for any use.
constexpr std::size_t kPrefixBytes = 8;

std::uint32_t& ByteLength(BSTR text) {
    return *reinterpret_cast<std::uint32_t*>(reinterpret_cast<char*>(text) - sizeof(std::uint32_t));
}

}  // namespace

BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui) {
    std::size_t bytes = static_cast<std::size_t>(ui) * sizeof(OLECHAR);
    // The length has to fit the 32-bit prefix.
    if (bytes > 0xFFFFFFF0u)
        return nullptr;
    // The zeroed block supplies the terminator, which the stored length leaves out, and a text of
    // zeros when strIn is null.
    auto* block = static_cast<char*>(std::calloc(1, kPrefixBytes + bytes + sizeof(OLECHAR)));
    if (block == nullptr)
        return nullptr;
    BSTR text = reinterpret_cast<BSTR>(block + kPrefixBytes);
    ByteLength(text) = static_cast<std::uint32_t>(bytes);
    if (strIn != nullptr)
        std::memcpy(text, strIn, bytes);
    return text;
}

BSTR SysAllocString(const OLECHAR* psz) {
    return psz ? SysAllocStringLen(psz, static_cast<UINT>(std::wcslen(psz))) : nullptr;
}

void SysFreeString(BSTR bstrString) {
    if (bstrString != nullptr)
        std::free(reinterpret_cast<char*>(bstrString) - kPrefixBytes);
}

UINT SysStringByteLen(BSTR bstr) { return bstr ? ByteLength(bstr) : 0; }

UINT SysStringLen(BSTR pbstr) { return SysStringByteLen(pbstr) / sizeof(OLECHAR); }
