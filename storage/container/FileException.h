// FileException is the record of a failed file operation: a file result code
// and the system's text for the error. The file layer throws it as a pointer
// to a heap object, which the catcher deletes; Open reports through it
// without throwing.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace io {

enum class FileResult : std::uint8_t {
    None = 0,
    Generic = 1,      // every error without a closer match; also the empty record
    AlreadyOpen = 2,  // Open on an object that holds an open file
    Unused = 3,       // produced by no operation
    FileNotFound = 4,
    BadPath = 5,
    TooManyOpenFiles = 6,
    AccessDenied = 7,
    InvalidFile = 8,
    DirectoryInUse = 9,
    HardwareError = 10,
    BadSeek = 11,
    SharingViolation = 12,
    LockViolation = 13,
    EndOfFile = 14,
    DiskFull = 15,  // also a write that wrote fewer bytes than asked
    NoSpoolSpace = 16,
};

class FileException {
public:
    FileException() = default;
    FileException(FileResult code, std::wstring message) : code(code), message(std::move(message)) {}
    // Virtual only so that a catcher may delete a derived record through this type.
    virtual ~FileException() = default;

    FileResult code = FileResult::Generic;
    std::wstring message;  // empty when the system has no text
};

}  // namespace io
