// SignalKey identifies a signal within a trace: the slot of its source, its
// slot within that source, and the id of its directory block. The block id
// tells a signal apart from a later one that reuses the same two slots.
//
// Its text form (where signals link to signals of other traces) is three
// lowercase hexadecimal numbers with one blank between them: the directory
// block id in 8 digits, the source index in 2, the signal index in 4, e.g.
// "0000001a 00 0003".
#pragma once

#include <cstdint>
#include <string>

namespace DM {

#pragma pack(push, 1)
// Packed: 7 bytes, the fields back to back. Copy a field before binding a
// reference to it: the 16- and 32-bit fields are not aligned.
struct SignalKey {
    std::uint8_t SourceIndex = 0;
    std::uint16_t SignalIndex = 0;
    std::uint32_t DirBlockId = 0;

    SignalKey() = default;
    SignalKey(std::uint8_t sourceIndex, std::uint16_t signalIndex, std::uint32_t dirBlockId)
        : SourceIndex(sourceIndex), SignalIndex(signalIndex), DirBlockId(dirBlockId) {}
    // Parses text into a zero key; a null or empty text leaves it zero.
    explicit SignalKey(const char* text);

    // Reads the fields in the order of the text form, each with the C
    // runtime's base-16 conversion (white space, sign and "0x" accepted, 32
    // bits saturated): the block id always, the source index (low 8 bits)
    // only when something follows it, the signal index (low 16 bits) only
    // when something follows that. Fields not reached keep their values; a
    // null or empty text changes nothing. Never fails.
    void Parse(const std::string& text);
    void Parse(const char* text);
    void ParseWide(const wchar_t* text);

    std::string ToString() const;

    friend bool operator==(const SignalKey& a, const SignalKey& b) {
        return a.SourceIndex == b.SourceIndex && a.SignalIndex == b.SignalIndex && a.DirBlockId == b.DirBlockId;
    }
};
#pragma pack(pop)

static_assert(sizeof(SignalKey) == 7, "the key is a packed 7-byte value");

}  // namespace DM
