/*
 * Loads export modules through the shared list's loader and holds the one manager instance.
 */
#include "services/import/ExportManager.h"

int CExportManager::Load(LPCWSTR folder, LPCWSTR pattern) {
    return LoadDlls(folder, pattern, false, "GetOrvalenExportDllInfo", static_cast<int>(kInterfaceMagic), nullptr);
}

CExportManager& GetExportManager() {
    static CExportManager manager;
    return manager;
}
