// The layout of samples of varying size: each sample is its length in bytes
// as an unsigned base-128 number (7 bits per byte, least significant group
// first, the high bit set on every byte but the last, at most 32 bits)
// followed by that many bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "storage/common/StorageResult.h"

// Empties sizes and offsets, then gives the size of each of count samples
// and its offset from data (the first byte after its length). For samples
// that a sample access handed out: the access checked that its block holds
// count whole samples. 0 on success (empty lists for a count of 0); 11 for a
// null data pointer with a count above 0; 3 for a length beyond 32 bits.
DM::StorageResult DecodeVaryingSampleSizes(const std::uint8_t* data, std::uint32_t count,
                                           std::vector<std::uint32_t>& sizes, std::vector<std::uint32_t>& offsets);

// The same within the byteCount bytes at data: 3 when a length or a sample
// would reach beyond them.
DM::StorageResult DecodeVaryingSampleSizes(const std::uint8_t* data, std::uint64_t byteCount, std::uint32_t count,
                                           std::vector<std::uint32_t>& sizes, std::vector<std::uint32_t>& offsets);

// How many whole samples, at most `most`, the byteCount bytes at data hold
// from their start.
std::uint32_t CountWholeVaryingSamples(const std::uint8_t* data, std::uint64_t byteCount, std::uint32_t most);
