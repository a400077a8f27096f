// Page templates are read straight from the resources, whatever their bytes:
// the caption reader must take any input and stay within it.
#include <cstddef>
#include <cstdint>

#include "controls/DialogTemplateCaptions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ReadDialogTemplateCaptions(data, size);
    return 0;
}
