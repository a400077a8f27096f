// A small import or export library for the import-manager tests. Like the
// module-list test libraries it links nothing of ours: the filter base and the
// record's constructor come from the test program. Its exports are chosen at
// build time:
//   ORV_IMPORT_RECORDS  0: no import export; 1: the single-entry export;
//                       2: the multi-entry export with records 0 and 1.
//   ORV_IMPORT_MAGIC    what the import export answers with.
//   ORV_NO_FILTER       the factory makes no filter.
//   ORV_EXPORT_MAGIC    0: no export entry; else what it answers with.
// The test sets each record's filter string (OrvTestSetFilterString) before
// the manager loads the library. The filter imports into its target document
// in four steps of 25 percent and notes begin, steps and end there as flags.
#include <cstdint>
#include <memory>
#include <string>

#include "datatypes/IOrvalenDocument.h"
#include "platform/win32/module.h"
#include "services/import/ImportManager.h"

#define ORV_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr int kRecordCount = 2;
constexpr int kStepPercent = 25;

std::wstring g_filterStrings[kRecordCount];

// Unused in the libraries without a filter (ORV_NO_FILTER).
[[maybe_unused]] void Note(IOrvalenDocument* document, const std::wstring& name, std::int64_t time) {
    if (document)
        document->AddFlag(name, time, 0, 255, true, L"", 0, 0, L"", L"", false, false);
}

template <int Index>
class TestFilter : public CImportFilter {
public:
    explicit TestFilter(const wchar_t* path) : CImportFilter(path ? path : L"") {}

    CString& GetFilterString(CString& filter) override {
        filter = g_filterStrings[Index].c_str();
        return filter;
    }
    bool CanImport() override { return GetPath().Right(8) == L".orvtest"; }
    bool BeginImport() override {
        if (m_document == nullptr)
            return false;
        Note(m_document, L"begin " + std::wstring(GetPath().GetString()), Index);
        return true;
    }
    bool ImportStep(int& percent) override {
        percent += kStepPercent;
        Note(m_document, L"step", percent);
        return percent < 100;
    }
    void EndImport(bool aborted) override { Note(m_document, aborted ? L"aborted" : L"end", Index); }
};

template <int Index>
CImportFilter* MakeFilter(const wchar_t* path) {
#ifdef ORV_NO_FILTER
    (void)path;
    return nullptr;
#else
    return new TestFilter<Index>(path);
#endif
}

// The library's records, described from its own module; made on the first
// request and freed with the library.
std::unique_ptr<CImportDllInfo> g_records[kRecordCount];

[[maybe_unused]] CDllInfo* Record(int index) {
    if (!g_records[index]) {
        HMODULE self = nullptr;
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCWSTR>(&g_records), &self);
        g_records[index] = std::make_unique<CImportDllInfo>(self, self, index == 0 ? MakeFilter<0> : MakeFilter<1>);
    }
    return g_records[index].get();
}

}  // namespace

ORV_EXPORT void OrvTestSetFilterString(int index, const wchar_t* text) { g_filterStrings[index] = text; }

#if ORV_IMPORT_RECORDS == 1
ORV_EXPORT int GetOrvalenImportDllInfo(CDllInfo** info) {
    *info = Record(0);
    return static_cast<int>(ORV_IMPORT_MAGIC);
}
#elif ORV_IMPORT_RECORDS == 2
ORV_EXPORT int GetOrvalenMultiImportDllInfo(CDllInfo** info, unsigned int index) {
    if (index >= kRecordCount)
        return 0;
    *info = Record(static_cast<int>(index));
    return static_cast<int>(ORV_IMPORT_MAGIC);
}
#endif

#if ORV_EXPORT_MAGIC
ORV_EXPORT int GetOrvalenExportDllInfo(CDllInfo** info) {
    *info = Record(0);
    return static_cast<int>(ORV_EXPORT_MAGIC);
}
#endif
