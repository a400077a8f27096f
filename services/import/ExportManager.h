// The list of export modules: extension libraries that would write a trace in
// other formats. The program loads none into it and reads nothing of it, so
// it stays empty and the program offers no export.
#pragma once

#include <cstdint>

#include "datatypes/DllList.h"

class CExportManager : public CDllList {
public:
    // What an export module's entry point answers with when it hands out its
    // record; a module has one record (there is no multi-entry export).
    static constexpr std::uint32_t kInterfaceMagic = 0xA5A5E003;

    // Loads the export modules of the folder whose names match the pattern;
    // returns the number of records added. Nothing in the program calls it.
    virtual int Load(LPCWSTR folder, LPCWSTR pattern);

    INT_PTR GetCount() const { return m_dlls.GetSize(); }
    CDllInfo* GetAt(INT_PTR index) const { return m_dlls[index]; }
};

// The program's one export manager.
CExportManager& GetExportManager();
