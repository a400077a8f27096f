/*
 * Holds the default behaviour of an import filter, the messages it gathers and the manager that
 * loads import modules. A filter files its messages under keys, and an ordered map keeps them
 * sorted. Load asks each module's factory for a short-lived filter, only to learn its file
 * pattern, and remembers the modules that handle older formats until UnloadDlls.
 */
#include "services/import/ImportManager.h"

#include <cstdarg>
#include <cstdint>
#include <cwchar>
#include <limits>
#include <memory>

#include "foundation/Log.h"
#include "platform/win32/thread.h"
#include "resources/resource.h"

namespace {

constexpr DWORD kStepMilliseconds = 10;
constexpr int kComplete = 100;  // percent
// The key of the failed-target error: the smallest key, so it lists first.
constexpr std::int32_t kCreateTargetFailedKey = std::numeric_limits<std::int32_t>::min();

constexpr const char* kSingleEntryExport = "GetOrvalenImportDllInfo";
constexpr const char* kMultiEntryExport = "GetOrvalenMultiImportDllInfo";

// Whether the filter string ends in the pattern, without regard to case; a
// string shorter than the pattern is compared whole.
bool EndsWithPattern(const CString& filter, const wchar_t* pattern) {
    // For "*.trc" the last five characters are compared, so "Trace|*.TRC" matches but
    // "Trace|*.trc;*.log" does not.
    const int length = static_cast<int>(std::wcslen(pattern));
    return filter.Right(length).CompareNoCase(pattern) == 0;
}

}  // namespace

bool ImportMessageList::HasErrors() const {
    for (const auto& [key, message] : *this)
        if (message.first)
            return true;
    return false;
}

bool ImportMessageList::HasWarnings() const {
    for (const auto& [key, message] : *this)
        if (!message.first)
            return true;
    return false;
}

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

// A caller that starts at 0 gets true 99 times and false on the step that reaches 100. The count
// lives with the caller, which must pass the same variable each time.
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

void CImportFilter::AddMessage(bool error, std::int32_t key, bool replace, const wchar_t* format, ...) {
    CString text;
    va_list args;
    va_start(args, format);
    // Formatting can throw, and va_end must run on that way out too.
    try {
        text.FormatV(format, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
    AddMessageText(error, key, replace, text);
}

void CImportFilter::AddMessageText(bool error, std::int32_t key, bool replace, const CString& text) {
    // Under an unused key a warning A is stored; an error B then takes its place; a later warning
    // C is dropped unless replace is set.
    const auto found = m_messages.find(key);
    if (found == m_messages.end()) {
        m_messages.emplace(key, std::make_pair(error, text));
        return;
    }
    // The first message under a key stays, unless it is replaced on purpose
    // or an error outranks the warning there.
    if (replace || (!found->second.first && error))
        found->second = std::make_pair(error, text);
}

// Sets replace, so the text takes the lowest key even if a message is there already, and repeated
// calls leave one entry.
void CImportFilter::AddCreateTargetFailedMessage() {
    CString text;
    text.LoadString(IDS_IMPORT_CREATE_TARGET_FAILED);
    AddMessageText(true, kCreateTargetFailedKey, true, text);
}

CImportDllInfo::CImportDllInfo(HMODULE codeModule, HMODULE resourceModule, FilterFactory factory)
    : CDllInfo(kInterfaceMagic, codeModule, resourceModule), m_factory(factory) {}

unsigned int CImportManager::Load(LPCWSTR folder, LPCWSTR pattern) {
    const int count = LoadDlls(folder, pattern, false, kSingleEntryExport, static_cast<int>(CImportDllInfo::kInterfaceMagic),
                               kMultiEntryExport);
    // Goes over the whole list, including records of an earlier Load, so the last matching record
    // wins a format. Records skipped here still count in the returned number.
    for (INT_PTR i = 0; i < m_dlls.GetSize(); ++i) {
        CImportDllInfo* info = GetAt(i);
        // Made without a path, since only the filter string is wanted, and deleted at the end of
        // the pass.
        const std::unique_ptr<CImportFilter> filter(info->CreateFilter(nullptr));
        // A module whose factory makes no filter has no format to classify;
        // it stays in the list.
        if (!filter) {
            LogMessage(CAT_IMPORT, L"CImportManager::Load() - record %i (%s) makes no filter, skipped\n",
                       static_cast<int>(i), info->m_moduleName.GetString());
            continue;
        }
        CString text;
        filter->GetFilterString(text);
        if (EndsWithPattern(text, L"*.trc"))
            m_olderFormats[kTrc] = info;
        else if (EndsWithPattern(text, L"*.ov2trace"))
            m_olderFormats[kOv2Trace] = info;
        else if (EndsWithPattern(text, L"*.ov3trace"))
            m_olderFormats[kOv3Trace] = info;
    }
    return static_cast<unsigned int>(count);
}

void CImportManager::UnloadDlls() {
    // The remembered records live in the modules that are freed now.
    for (CImportDllInfo*& importer : m_olderFormats)
        importer = nullptr;
    CDllList::UnloadDlls();
}

CImportManager& GetImportManager() {
    // Built on the first call; the same object is returned from then on.
    static CImportManager manager;
    return manager;
}
