// The one checksum of the trace container: Adler-32 with both running sums
// starting at 0 instead of 1 (zlib's adler32 seeded with 0). It covers the
// file header, every block header and the trailers of the Snappy and
// Zstandard payloads.
#pragma once

#include <cstdint>

namespace DM {

std::uint32_t ContainerChecksum(const void* data, std::uint32_t size);

// The trailer that Snappy and Zstandard payloads carry: the checksum of the
// compressed bytes before it, 4 bytes little-endian.
constexpr std::uint32_t kChecksumTrailerSize = 4;

// Writes the trailer of the size bytes at payload right behind them.
void WriteChecksumTrailer(void* payload, std::uint32_t size);

// Whether stored (compressed bytes plus trailer) is at least a trailer long
// and ends with the trailer of the bytes before it.
bool HasValidChecksumTrailer(const void* stored, std::uint32_t storedSize);

}  // namespace DM
