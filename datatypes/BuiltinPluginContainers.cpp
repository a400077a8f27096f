/*
 * Describes the built-in signal types as two constant tables and serves them through the same
 * container interface for basic types and for video. A request for a container makes one
 * CPluginDllInfo on first use, holding the table's row count and a callback. The callback turns a
 * row index into a new CPluginInfo with the row's name, id and factory. Both tables go through the
 * same two templates, so a row added to a table is counted and served without further changes
 * here.
 */
#include "datatypes/BuiltinPluginContainers.h"

#include <memory>

#include "datatypes/CAlarmPlugin.h"
#include "datatypes/CBlobPlugin.h"
#include "datatypes/CPluginDllInfo.h"
#include "datatypes/CPluginInfo.h"
#include "datatypes/CPluginManager.h"
#include "datatypes/CTimePlugin.h"
#include "datatypes/CVideoGraph.h"
#include "datatypes/MarkerStyleImages.h"
#include "datatypes/NumericPlugins.h"
#include "datatypes/SignalDataType.h"
#include "datatypes/StringPlugins.h"
#include "foundation/gui/MarkerImageFactory.h"
#include "platform/mfc/resource_handle.h"
#include "platform/win32/module.h"
#include "resources/resource.h"

namespace {

// Shared by the rows of both tables, so infos differ in their data type id and not in this one.
constexpr std::uint32_t kBuiltinPluginId = 1;

// One data type as the tables list it; the position in the table is the container index, while
// dataTypeId is the number stored in the info. Index 2 is WORD with id 3, and index 3 is WORD
// (BCD) with id 2.
struct BuiltinRow {
    const wchar_t* dataTypeName;
    SignalDataType dataTypeId;
    // The plug-in class's factory.
    SignalTypePluginFactory factory;
};

// By container index; the ids do not follow the indexes.
const BuiltinRow kBasicTypes[] = {
    {L"BOOL", 0, CreateSignalTypePlugin<plugins::CBoolPlugin>},
    {L"BYTE", 1, CreateSignalTypePlugin<plugins::CBytePlugin>},
    {L"WORD", 3, CreateSignalTypePlugin<plugins::CWordPlugin>},
    {L"WORD (BCD)", 2, CreateSignalTypePlugin<plugins::CWordBcdPlugin>},
    {L"INT", 7, CreateSignalTypePlugin<plugins::CIntPlugin>},
    {L"INT (BCD)", 6, CreateSignalTypePlugin<plugins::CIntBcdPlugin>},
    {L"DWORD", 5, CreateSignalTypePlugin<plugins::CDwordPlugin>},
    {L"DWORD (BCD)", 4, CreateSignalTypePlugin<plugins::CDwordBcdPlugin>},
    {L"DINT", 9, CreateSignalTypePlugin<plugins::CDintPlugin>},
    {L"DINT (BCD)", 8, CreateSignalTypePlugin<plugins::CDintBcdPlugin>},
    {L"ALARM", 12, CreateSignalTypePlugin<plugins::CAlarmPlugin>},
    {L"TIME", 11, CreateSignalTypePlugin<plugins::CTimePlugin>},
    {L"REAL", 10, CreateSignalTypePlugin<plugins::CRealPlugin>},
    {L"DOUBLE", 13, CreateSignalTypePlugin<plugins::CDoublePlugin>},
    {L"QINT", 15, CreateSignalTypePlugin<plugins::CQintPlugin>},
    {L"QWORD", 14, CreateSignalTypePlugin<plugins::CQwordPlugin>},
    {L"SIGNED BYTE", 16, CreateSignalTypePlugin<plugins::CSignedBytePlugin>},
    {L"CHAR", 17, CreateSignalTypePlugin<plugins::CCharPlugin>},
    {L"WCHAR", 19, CreateSignalTypePlugin<plugins::CWcharPlugin>},
    {L"STR8", 21, CreateSignalTypePlugin<plugins::CStr8Plugin>},
    {L"STR16", 22, CreateSignalTypePlugin<plugins::CStr16Plugin>},
    {L"STR32", 23, CreateSignalTypePlugin<plugins::CStr32Plugin>},
    {L"BLOB", 20, CreateSignalTypePlugin<plugins::CBlobPlugin>},
    {L"URL", 24, CreateSignalTypePlugin<plugins::CUrlPlugin>},
};

// Id 18 is the one number between 0 and 24 that the basic table leaves out; across both tables
// each id occurs once, and a new row has to keep it so.
const BuiltinRow kVideoTypes[] = {
    {L"VIDEO", 18, CreateSignalTypePlugin<CVideoGraph>},
};

// N is deduced from the table passed in, so the range test follows the table's length. The info is
// made with new and handed out as a raw pointer; nothing here keeps or frees it.
template <std::size_t N>
CPluginInfo* MakeInfo(const BuiltinRow (&rows)[N], UINT pluginNameId, int index, CPluginDllInfo* container) {
    // Tested before the row is touched: for the basic types 23 is the last index accepted and 24
    // gives null, for video 1 already does.
    if (index < 0 || index >= static_cast<int>(N))
        return nullptr;
    const BuiltinRow& row = rows[index];
    auto* info = new CPluginInfo;
    info->m_container = container;
    // The plug-in name comes from the string resources and is the same for each row of a table;
    // only the data type name tells the rows apart.
    info->m_pluginName.LoadString(pluginNameId);
    info->m_dataTypeName = row.dataTypeName;
    info->m_pluginId = kBuiltinPluginId;
    info->m_dataTypeId = row.dataTypeId;
    info->m_factory = row.factory;
    return info;
}

// The table argument serves only to deduce N, its row count; the rows themselves are read later by
// the callback.
template <std::size_t N>
CPluginDllInfo* MakeContainer(const BuiltinRow (&)[N], CPluginDllInfo::InfoCallback callback) {
    // The null module name yields the handle of the running executable. The MFC resource handle is
    // taken as it is at this moment, so MFC must have it set before the first request.
    return new CPluginDllInfo(GetModuleHandleW(nullptr), AfxGetResourceHandle(), static_cast<int>(N),
                              callback);
}

}  // namespace

CPluginInfo* CreateBuiltinTypePluginInfo(int index, CPluginDllInfo* container) {
    return MakeInfo(kBasicTypes, IDS_PLUGIN_CURVE_REPRESENTATION, index, container);
}

CPluginInfo* CreateVideoPluginInfo(int index, CPluginDllInfo* container) {
    return MakeInfo(kVideoTypes, IDS_VIDEO_CURVE_REPRESENTATION, index, container);
}

std::uint32_t GetNumericPluginContainerDllInfo(CPluginDllInfo** out) {
    // A function-local static is initialized once, even with concurrent first calls, and later
    // calls store the same pointer. The unique_ptr keeps ownership, so callers must not delete
    // what they receive.
    static const std::unique_ptr<CPluginDllInfo> container(
        MakeContainer(kBasicTypes, CreateBuiltinTypePluginInfo));
    *out = container.get();
    // The marker-style choices of the property grid draw through it.
    SetMarkerImageFactory(GetMarkerStyleImages);
    return static_cast<std::uint32_t>(CPluginManager::kContainerMagic);
}

std::uint32_t GetVideoPluginContainerDllInfo(CPluginDllInfo** out) {
    // Separate from the basic-types static, so either container can be requested first or alone.
    static const std::unique_ptr<CPluginDllInfo> container(MakeContainer(kVideoTypes, CreateVideoPluginInfo));
    *out = container.get();
    return static_cast<std::uint32_t>(CPluginManager::kContainerMagic);
}
