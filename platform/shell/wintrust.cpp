/*
 * Decides from the action id and the state action alone, never reading the file; null data counts
 * as an unsigned file.
 */
#include "platform/shell/wintrust.h"

LONG WinVerifyTrust(HWND, GUID* pgActionID, LPVOID pWVTData) {
    if (pgActionID == nullptr || !(*pgActionID == WINTRUST_ACTION_GENERIC_VERIFY_V2))
        return TRUST_E_PROVIDER_UNKNOWN;
    auto* data = static_cast<WINTRUST_DATA*>(pWVTData);
    if (data != nullptr && data->dwStateAction == WTD_STATEACTION_CLOSE) {
        data->hWVTStateData = nullptr;
        return ERROR_SUCCESS;
    }
    return TRUST_E_NOSIGNATURE;
}
