// Resource module files are read from beside the program: the image reader,
// its string bundles and the dialog template reader must take any bytes.
#include <cstddef>
#include <cstdint>

#include "platform/win32/dialog_template.h"
#include "platform/win32/internal/resource_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::ResourceImage image;
    if (image.Parse(data, size)) {
        for (UINT id = 0; id < 48; ++id)
            image.String(id);
        for (WORD id = 0; id < 16; ++id) {
            const HRSRC__* dialog = image.Find(platform::ResourceKey::Ordinal(5), platform::ResourceKey::Ordinal(id));
            platform::DialogTemplate parsed;
            if (dialog)
                platform::ReadDialogTemplate(dialog->data, dialog->size, &parsed);
        }
    }
    platform::DialogTemplate parsed;
    platform::ReadDialogTemplate(data, size, &parsed);
    return 0;
}
