/*
 * Implements the changes that mark a cached block modified, and the time stamp for its unlocking.
 */
#include "storage/cache/Block.h"

#include "platform/win32/windows.h"

namespace DM {

std::uint8_t* Block::Resize(std::uint32_t size, std::uint32_t reserve) {
    SetModified();
    // With a lock count of 2, growth must spare the old allocation for the other holder; with 1,
    // the writer is alone.
    return ResizeRetiring(MayBeReadByOthers(), size, reserve);
}

std::uint8_t* Block::Append(std::uint32_t count, std::uint32_t reserve) {
    SetModified();
    return AppendRetiring(MayBeReadByOthers(), count, reserve);
}

void Block::SetType(std::uint32_t type) {
    m_type = type;
    SetModified();
}

void Block::SetCompression(std::uint32_t compression) {
    m_compression = compression;
    SetModified();
}

void Block::StampUnlockTime() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    m_unlockTime = now.QuadPart;
}

}  // namespace DM
