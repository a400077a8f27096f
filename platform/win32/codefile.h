// Extension libraries checked and loaded through one opening of their file,
// so that what loads is the file that was checked.
#pragma once

#include <string>

#include "platform/win32/module.h"

namespace platform {

class CodeFile;
// Loads the checked file as LoadLibraryW loads an extension library (its
// path, of which a library already loaded is handed out again, names the
// module); null with ERROR_ACCESS_DENIED when the check did not trust it.
HMODULE LoadCheckedCodeFile(const CodeFile& file);

// A file opened once to be checked as CheckCodeFile checks one (a file that
// cannot be opened is Missing) and then loaded: what loads is the very file
// that was checked, whatever its path names by then. The open never blocks
// (a FIFO cannot hold it up).
class CodeFile {
public:
    explicit CodeFile(const std::wstring& path);
    ~CodeFile();
    CodeFile(const CodeFile&) = delete;
    CodeFile& operator=(const CodeFile&) = delete;

    CodeFileCheck Check() const { return m_check; }
    const std::wstring& Path() const { return m_path; }
    // A path to exactly the opened file (/proc/self/fd/N) while the object
    // lives, for readers that take a path; empty when it could not be opened.
    std::wstring DescriptorPath() const;

private:
    friend HMODULE LoadCheckedCodeFile(const CodeFile& file);
    std::wstring m_path;
    int m_descriptor = -1;
    CodeFileCheck m_check = CodeFileCheck::Missing;
};

}  // namespace platform
