#include "storage/trace/DecodeVaryingSampleSizes.h"

#include <limits>
#include <optional>

namespace {

constexpr int kMaxLengthBytes = 5;  // 32 bits in groups of 7

// Reads the base-128 length at position, moving position behind it; nothing
// when it runs past end or beyond 32 bits.
std::optional<std::uint32_t> ReadLength(const std::uint8_t* data, std::uint64_t end, std::uint64_t& position) {
    std::uint64_t value = 0;
    for (int byte = 0; byte < kMaxLengthBytes; ++byte) {
        if (position >= end)
            return std::nullopt;
        std::uint8_t group = data[position++];
        value |= static_cast<std::uint64_t>(group & 0x7F) << (7 * byte);
        if ((group & 0x80) == 0) {
            if (value > std::numeric_limits<std::uint32_t>::max())
                return std::nullopt;
            return static_cast<std::uint32_t>(value);
        }
    }
    return std::nullopt;
}

// Walks count samples within byteCount bytes, telling onSample each size and
// offset; false when one reaches beyond them.
template <class OnSample>
bool WalkSamples(const std::uint8_t* data, std::uint64_t byteCount, std::uint32_t count, OnSample onSample) {
    // Every sample takes at least its one length byte.
    if (count > byteCount)
        return false;
    std::uint64_t position = 0;
    for (std::uint32_t sample = 0; sample < count; ++sample) {
        std::optional<std::uint32_t> length = ReadLength(data, byteCount, position);
        if (!length || *length > byteCount - position)
            return false;
        onSample(*length, static_cast<std::uint32_t>(position));
        position += *length;
    }
    return true;
}

}  // namespace

DM::StorageResult DecodeVaryingSampleSizes(const std::uint8_t* data, std::uint32_t count,
                                           std::vector<std::uint32_t>& sizes, std::vector<std::uint32_t>& offsets) {
    // Offsets are 32-bit, so no sample reaches beyond 4 GiB from data.
    return DecodeVaryingSampleSizes(data, std::numeric_limits<std::uint32_t>::max(), count, sizes, offsets);
}

DM::StorageResult DecodeVaryingSampleSizes(const std::uint8_t* data, std::uint64_t byteCount, std::uint32_t count,
                                           std::vector<std::uint32_t>& sizes, std::vector<std::uint32_t>& offsets) {
    sizes.clear();
    offsets.clear();
    if (count == 0)
        return DM::StorageResult::Ok;
    if (data == nullptr)
        return DM::StorageResult::InvalidCall;
    if (count <= byteCount) {
        sizes.reserve(count);
        offsets.reserve(count);
    }
    bool whole = WalkSamples(data, byteCount, count, [&](std::uint32_t size, std::uint32_t offset) {
        sizes.push_back(size);
        offsets.push_back(offset);
    });
    if (whole)
        return DM::StorageResult::Ok;
    sizes.clear();
    offsets.clear();
    return DM::StorageResult::Corrupt;
}

std::uint32_t CountWholeVaryingSamples(const std::uint8_t* data, std::uint64_t byteCount, std::uint32_t most) {
    std::uint64_t position = 0;
    std::uint32_t whole = 0;
    for (; whole < most; ++whole) {
        std::optional<std::uint32_t> length = ReadLength(data, byteCount, position);
        if (!length || *length > byteCount - position)
            break;
        position += *length;
    }
    return whole;
}
