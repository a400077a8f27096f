/*
 * Gives the import filter its default answers, which accept no file and convert nothing, and holds
 * the one manager.
 */
#include "import/services/ImportManager.h"

#include "platform/win32/thread.h"

namespace {
constexpr DWORD kStepMilliseconds = 10;
constexpr int kComplete = 100;  // percent
}  // namespace

CImportFilter::CImportFilter(const wchar_t* path) : m_path(path) { m_path.Trim(L'"'); }

CString& CImportFilter::GetFilterString(CString& filter) {
    filter.Empty();
    return filter;
}

bool CImportFilter::HasSettings() { return false; }
int CImportFilter::EditSettings() { return 0; }
void CImportFilter::ReservedOperation() {}
bool CImportFilter::CanImport() { return false; }
bool CImportFilter::BeginImport() { return true; }

// The caller owns the counter: starting from 0, the 100th call raises it to 100 and returns false,
// after at least about a second of sleeping in all.
bool CImportFilter::ImportStep(int& percent) {
    Sleep(kStepMilliseconds);
    ++percent;
    return percent < kComplete;
}

void CImportFilter::EndImport(bool) {}
bool CImportFilter::ImportToFile(const wchar_t*, bool) { return false; }

void CImportFilter::SetTarget(IDeviceManager* devices, IOrvalenDocument* document,
                              IImportDlgSettings* dialogSettings) {
    m_devices = devices;
    m_document = document;
    m_dialogSettings = dialogSettings;
}

CImportManager& GetImportManager() {
    // Constructed on the first call, once even if threads race for it.
    static CImportManager manager;
    return manager;
}
