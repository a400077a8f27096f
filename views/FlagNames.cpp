/*
 * Trims its own by-value copy of the typed name before the cursor-name test, so the caller's text
 * stays as it was.
 */
#include "views/FlagNames.h"

#include "document/Cursors.h"
#include "foundation/WStringHelpers.h"
#include "platform/afxwin/afxwin.h"
#include "resources/resource.h"

namespace vis {

bool RefuseCursorName(std::wstring name) {
    WStringTrimRight(name);
    if (!doc::IsCursorName(name))
        return false;
    CString warning;
    warning.LoadString(IDS_RESERVED_CURSOR_NAME);
    AfxMessageBox(warning, MB_ICONWARNING);
    return true;
}

}  // namespace vis
