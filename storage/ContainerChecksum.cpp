#include "storage/ContainerChecksum.h"

#include <zlib.h>

#include "storage/LittleEndian.h"

namespace DM {

std::uint32_t ContainerChecksum(const void* data, std::uint32_t size) {
    // adler32 answers a null buffer with its own seed of 1; an empty range
    // must give the zero seed back.
    static const Bytef kNothing = 0;
    const Bytef* bytes = data ? static_cast<const Bytef*>(data) : &kNothing;
    return static_cast<std::uint32_t>(adler32(0, bytes, size));
}

void WriteChecksumTrailer(void* payload, std::uint32_t size) {
    StoreLe32(static_cast<std::uint8_t*>(payload) + size, ContainerChecksum(payload, size));
}

bool HasValidChecksumTrailer(const void* stored, std::uint32_t storedSize) {
    if (storedSize < kChecksumTrailerSize)
        return false;
    std::uint32_t bodySize = storedSize - kChecksumTrailerSize;
    const auto* bytes = static_cast<const std::uint8_t*>(stored);
    return LoadLe32(bytes + bodySize) == ContainerChecksum(bytes, bodySize);
}

}  // namespace DM
