/*
 * Opens a file through the POSIX open call, using the name's native bytes, and wraps the
 * descriptor in a QFile.
 */
#include "platform/gdiplus/internal/native_file.h"

#include "platform/win32/utf8.h"

#include <fcntl.h>
#include <unistd.h>

namespace platform::gdiplus {

std::unique_ptr<QFile> OpenNativeFile(const WCHAR* filename, bool write) {
    const int flags = write ? O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC : O_RDONLY | O_CLOEXEC;
    const int descriptor = ::open(platform::WideToNative(filename).c_str(), flags, 0666);
    if (descriptor < 0)
        return nullptr;
    auto file = std::make_unique<QFile>();
    // With AutoCloseHandle the QFile owns the descriptor once opened; if it refuses, the
    // descriptor must be closed here.
    if (!file->open(descriptor, write ? QIODevice::WriteOnly : QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return nullptr;
    }
    return file;
}

}  // namespace platform::gdiplus
