// FileIdentity is what tells one file of the file system from another (its
// volume and index: device and inode), with what shows a change of it: its
// size, its last write time, which a program may set back, and its change
// time, which none can (any write, and any change of its names or
// permissions, moves it on).
#pragma once

#include <cstdint>
#include <optional>

#include "platform/win32/types.h"

namespace io {

struct FileIdentity {
    std::uint32_t volume = 0;
    std::uint64_t index = 0;
    std::uint64_t size = 0;        // bytes
    std::uint64_t lastWrite = 0;   // 100-ns ticks
    std::uint64_t lastChange = 0;  // 100-ns ticks
    bool IsSameFile(const FileIdentity& other) const { return volume == other.volume && index == other.index; }
    bool operator==(const FileIdentity&) const = default;
};

// The identity of an open file; nothing when the system cannot tell it.
std::optional<FileIdentity> IdentifyFile(HANDLE file);
// The identity of the file a path names now, whoever holds it open (the
// path is opened only to ask); nothing when no file can be had there. With
// openForWriting, also whether another open of it may be writing it now,
// nothing where the system cannot tell (platform::IsFileOpenForWritingElsewhere).
std::optional<FileIdentity> IdentifyPath(const wchar_t* path, std::optional<bool>* openForWriting = nullptr);

}  // namespace io
