// The binary form of a set of compiled resources: what the resource compiler
// writes into the program (linked in as bytes) and into a language resource
// module file, and what FindResourceW and LoadStringW read
// (internal/resource_image.h).
//
// Layout, little-endian, every part 8-byte aligned:
//   header   8-byte magic, u32 format version, u32 entry count, u32 name-pool
//            offset, u32 name-pool size, u32 total size, u32 reserved (32 bytes)
//   entries  20 bytes each, sorted by type, name and language: u32 type, u32 name,
//            u16 language, u16 reserved, u32 data offset, u32 data size. A type or
//            name below 0x10000 is an ordinal; otherwise it is kNamedFlag plus the
//            offset of its upper-cased, null-terminated UTF-8 text in the pool.
//   pool     the names
//   data     each resource's bytes in its documented Windows layout
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::resource_image {

constexpr char kMagic[8] = {'O', 'R', 'V', 'R', 'E', 'S', '\r', '\n'};
constexpr std::uint32_t kFormatVersion = 1;
constexpr std::size_t kHeaderSize = 32;
constexpr std::size_t kEntrySize = 20;
constexpr std::uint32_t kNamedFlag = 0x80000000u;
constexpr std::size_t kAlignment = 8;

}  // namespace platform::resource_image
