// Little-endian bytes in the layouts Windows documents for resources.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace platform::rc {

class BinaryWriter {
public:
    void Byte(std::uint8_t value) { m_bytes.push_back(value); }
    void Word(std::uint16_t value) {
        Byte(static_cast<std::uint8_t>(value & 0xFF));
        Byte(static_cast<std::uint8_t>(value >> 8));
    }
    void Dword(std::uint32_t value) {
        Word(static_cast<std::uint16_t>(value & 0xFFFF));
        Word(static_cast<std::uint16_t>(value >> 16));
    }
    void Bytes(const std::vector<std::uint8_t>& bytes) { m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end()); }
    // UTF-16 code units, without a terminator.
    void Units(std::u16string_view text) {
        for (char16_t unit : text)
            Word(unit);
    }
    // UTF-16 code units and the terminator.
    void Text(std::u16string_view text) {
        Units(text);
        Word(0);
    }
    // Pads with zero bytes to a multiple of alignment, counted from the start.
    void Align(std::size_t alignment) {
        while (m_bytes.size() % alignment != 0)
            Byte(0);
    }
    void PatchWord(std::size_t offset, std::uint16_t value) {
        m_bytes[offset] = static_cast<std::uint8_t>(value & 0xFF);
        m_bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
    }
    void PatchDword(std::size_t offset, std::uint32_t value) {
        PatchWord(offset, static_cast<std::uint16_t>(value & 0xFFFF));
        PatchWord(offset + 2, static_cast<std::uint16_t>(value >> 16));
    }

    std::size_t Size() const { return m_bytes.size(); }
    const std::vector<std::uint8_t>& Data() const { return m_bytes; }
    std::vector<std::uint8_t> Take() { return std::move(m_bytes); }

private:
    std::vector<std::uint8_t> m_bytes;
};

}  // namespace platform::rc
