#include "storage/container/ContainerChecksum.h"

#include <libdeflate.h>

#include "storage/common/LittleEndian.h"

namespace DM {

std::uint32_t ContainerChecksum(const void* data, std::uint32_t size) {
    // libdeflate's vectorised Adler-32 seeded with 0 computes what zlib's
    // adler32(0, ...) does. Like zlib it answers a null buffer with the seed
    // of 1; an empty range must give the zero seed back.
    static const std::uint8_t kNothing = 0;
    return libdeflate_adler32(0, data ? data : &kNothing, size);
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
