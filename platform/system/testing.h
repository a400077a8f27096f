// For tests of code that takes its plain path when a system library or one of
// its functions is missing (an older Windows): hides them from LoadLibraryW
// and GetProcAddress while the object lives.
#pragma once

#include <string>

namespace platform::testing {

class HiddenSystemExport {
public:
    // An empty function name hides the whole library.
    HiddenSystemExport(std::wstring library, std::string function = {});
    ~HiddenSystemExport();
    HiddenSystemExport(const HiddenSystemExport&) = delete;
    HiddenSystemExport& operator=(const HiddenSystemExport&) = delete;

private:
    std::wstring m_library;
    std::string m_function;
};

}  // namespace platform::testing
