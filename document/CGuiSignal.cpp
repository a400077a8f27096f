/*
 * Joins a stored signal to the plug-in that displays it. Names, comment, unit and source come from
 * m_storageSignal, while samples and times come from m_dataSignal, which is the same signal unless
 * a link into another trace was accepted. The constructor resolves that link, builds the list of
 * types the bytes may be shown as and selects a plug-in, so m_currentPlugin is set for the methods
 * that forward to it. Property edits arrive in OnPropertyChanged; CommitProperties later writes
 * the editable texts back to storage.
 */
#include "document/CGuiSignal.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "controls/CBooleanProperty.h"
#include "controls/CEnumTypeProperty.h"
#include "controls/CIntProperty.h"
#include "controls/CPropertyTree.h"
#include "app/services/ActiveWindows.h"
#include "app/services/ToolBoxAccess.h"
#include "datatypes/CPluginManager.h"
#include "datatypes/CSignalTypePlugin.h"
#include "datatypes/SignalDataType.h"
#include "document/COrvalenDoc.h"
#include "foundation/Log.h"
#include "foundation/PathHelpers.h"
#include "foundation/StringTable.h"
#include "foundation/TimeUnits.h"
#include "foundation/TraceTime.h"
#include "foundation/XmlString.h"
#include "resources/resource.h"
#include "storage/trace/Signal.h"
#include "storage/trace/Source.h"
#include "storage/trace/Trace.h"

namespace {

constexpr std::int32_t kTypeBool = 0;
constexpr std::int32_t kTypeReal = 10;
constexpr std::int32_t kTypeAlarm = 12;
constexpr std::int32_t kTypeDouble = 13;
constexpr std::int32_t kTypeVideo = 18;
constexpr std::int32_t kTypeUrl = 24;
// Sources whose signals may be moved along the time line.
constexpr wchar_t kMovableSourcePrefix[] = L"MDF4";

void Name(CProperty& property, UINT name, UINT description) {
    property.SetName(LoadText(name));
    property.SetDescription(LoadText(description));
}

// Ordinal order of the UTF-16 code units, as the names sort on Windows.
std::u16string Utf16Units(const CString& text) {
    std::u16string units;
    for (int i = 0; i < text.GetLength(); ++i) {
        const auto c = static_cast<std::uint32_t>(text[i]);
        // A character above U+FFFF becomes a surrogate pair: U+1F600 less 0x10000 is 0xF600,
        // giving 0xD83D and 0xDE00. It therefore sorts before U+FF5E, although its code point is
        // larger.
        if (c >= 0x10000 && c <= 0x10FFFF) {
            units.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(c));
        }
    }
    return units;
}

bool Utf16Less(const CString& a, const CString& b) { return Utf16Units(a) < Utf16Units(b); }

}  // namespace

CGuiSignal::CGuiSignal(DM::Signal* storageSignal, COrvalenDoc* document, CDevice* device,
                       PluginContext* context)
    : doc::Signal(this),
      m_storageSignal(storageSignal),
      m_document(document),
      m_dataSignal(storageSignal),
      m_device(device),
      m_builtType(storageSignal->GetType()),
      m_dataSource(L"", L"", L"", true),
      m_dataSourceType(L"", L"", L"", true),
      m_symbolicName(L"", L"", L"", true),
      m_technicalName(L"", L"", L"", true),
      m_comment(L"", L"", L"", true),
      m_dataType(L"", L"", -1, false),
      m_timeOffset(L"", L"", 0.0, true),
      m_context(nullptr),
      m_axis(this),
      m_common(LoadText(IDS_GROUP_COMMON)) {
    // m_common is a member that is added to the trees of the plug-ins, so none of them may delete
    // it.
    m_common.SetAutoDelete(false);
    ResolveDataSignal();
    // Taken after the link is resolved, so that CheckNewData compares later end times with those
    // of the signal whose samples are shown.
    m_lastEndTime = m_dataSignal->GetMaxTime();
    BuildTypeChoices();
    RefreshTexts();
    m_context = context;
    // Whether the saved offset may be applied.
    ReadTimeOffsetAccess();
    LoadStoredSettings();
    // LoadStoredSettings may have selected a plug-in already; otherwise the stored type gets its
    // plug-in number 1. From here on m_currentPlugin is not null.
    if (m_currentPlugin == nullptr)
        SelectTypePlugin(static_cast<std::int32_t>(m_builtType), 1);
    if (CBooleanProperty* autoFormat = GetAutoFormatProperty()) {
        autoFormat->AddChangeListener(this);
        if (autoFormat->GetValue())
            m_currentPlugin->UpdateProperties();
    }
    // This attaches the listeners of the data type and the time offset, so it comes last: the
    // selection made in BuildTypeChoices does not reach OnPropertyChanged.
    AddCommonProperties();
}

CGuiSignal::~CGuiSignal() {
    // The plug-ins' trees hold "Common", "Axis" and "Unit" and read their
    // auto-delete flags when they go: they go first.
    m_currentPlugin = nullptr;
    m_plugins.clear();
    // A block still held (a caller that never unlocked) goes back to storage.
    if (m_held.holds > 0)
        m_dataSignal->ReleaseSamples();
    m_held.summary.reset();
    DropSummaries();
    // The trace is closed after the release above because m_dataSignal may point into it.
    m_linkedTrace.Close();
}

// A signal linked into another trace file shows that trace's samples. The
// link is resolved against the document's path, so without a document the
// signal shows its own samples; so does a signal whose linked trace does not
// open, lacks the signal, or holds it with another sample layout (its bytes
// would be decoded as this signal's type).
void CGuiSignal::ResolveDataSignal() {
    // The early returns below leave the signal on its own samples.
    m_dataSignal = m_storageSignal;
    const std::wstring linkFile = m_storageSignal->GetLinkFile();
    if (linkFile.empty() || m_document == nullptr)
        return;
    const CString path = ::ResolveRelativePath(m_document->GetPathName(), linkFile.c_str());
    if (m_linkedTrace.Open(path.GetString(), false, true) != DM::StorageResult::Ok)
        return;
    const DM::SignalKey key(m_storageSignal->GetLinkId().c_str());
    DM::Signal* linked = m_linkedTrace->FindSignal(key);
    // Type, varying-size flag and sample size must all agree, because the type choices and
    // plug-ins are set up from the storage signal but read the linked one's bytes.
    if (linked != nullptr && linked != m_storageSignal && linked->GetType() == m_storageSignal->GetType() &&
        linked->IsVaryingSize() == m_storageSignal->IsVaryingSize() &&
        linked->GetSampleSize() == m_storageSignal->GetSampleSize()) {
        m_dataSignal = linked;
        return;
    }
    // Reached only when the trace opened but its signal was not accepted. An accepted link returns
    // above with the trace still open, since m_dataSignal belongs to it.
    m_linkedTrace.Close();
}

void CGuiSignal::ReadTimeOffsetAccess() {
    std::wstring typeName;
    if (DM::Source* source = GetSource())
        typeName = source->GetTypeName();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test. A
    // type name that begins with "MDF4" makes the offset editable; one that merely contains it, or
    // the empty name of a signal without a source, leaves it read-only.
    m_timeOffset.SetReadOnly(typeName.rfind(kMovableSourcePrefix, 0) != 0);
}

void CGuiSignal::AddCommonProperties() {
    Name(m_dataSource, IDS_PROP_DATA_SOURCE, IDS_PROP_DATA_SOURCE_DESC);
    Name(m_dataSourceType, IDS_PROP_DATA_SOURCE_TYPE, IDS_PROP_DATA_SOURCE_TYPE_DESC);
    Name(m_symbolicName, IDS_PROP_SYMBOLIC_NAME, IDS_PROP_SYMBOLIC_NAME_DESC);
    Name(m_technicalName, IDS_PROP_TECHNICAL_NAME, IDS_PROP_TECHNICAL_NAME_DESC);
    Name(m_comment, IDS_PROP_COMMENT, IDS_PROP_COMMENT_DESC);
    Name(m_dataType, IDS_PROP_DATA_TYPE, IDS_PROP_DATA_TYPE_DESC);
    Name(m_timeOffset, IDS_PROP_TIME_OFFSET, IDS_PROP_TIME_OFFSET_DESC);
    m_dataType.AddChangeListener(this);
    m_timeOffset.AddChangeListener(this);
    // Members of the signal: no group or tree may delete them.
    for (CProperty* property :
         std::initializer_list<CProperty*>{&m_dataSource, &m_dataSourceType, &m_symbolicName,
                                           &m_technicalName, &m_comment, &m_dataType, &m_timeOffset}) {
        property->SetAutoDelete(false);
        m_common.AddProperty(property);
    }
}

// Offers the types that the stored bytes can be shown as. The built type is offered even if its
// size is 0. Bool and alarm are exchangeable only with each other; any other type can be exchanged
// for those of the same non-zero size, so a 4-byte type is offered the other 4-byte types but
// neither bool nor alarm.
void CGuiSignal::BuildTypeChoices() {
    const auto built = static_cast<SignalDataType>(m_builtType);
    const bool boolLike = built == kTypeBool || built == kTypeAlarm;
    const std::uint32_t builtSize = GetDataTypeSize(built);
    std::vector<std::pair<CString, std::int32_t>> offered;
    for (SignalDataType type = 0; type < kSignalDataTypeCount; ++type) {
        bool offer = type == built;
        if (!offer && boolLike)
            offer = type == kTypeBool || type == kTypeAlarm;
        else if (!offer)
            offer = type != kTypeBool && type != kTypeAlarm && GetDataTypeSize(type) != 0 &&
                    GetDataTypeSize(type) == builtSize;
        if (offer)
            offered.emplace_back(GetDataTypeName(type), type);
    }
    // The sort is stable, so types with equal names stay in the order of their ids.
    std::stable_sort(offered.begin(), offered.end(),
                     [](const auto& a, const auto& b) { return Utf16Less(a.first, b.first); });
    auto names = std::make_shared<std::vector<CString>>();
    m_typeIds.clear();
    // The index is looked up after sorting. It stays -1 for a type outside the table, in which
    // case nothing is selected and GetTypeId falls back to the built type.
    int builtIndex = -1;
    for (const auto& [name, type] : offered) {
        if (type == built)
            builtIndex = static_cast<int>(m_typeIds.size());
        names->push_back(name);
        // m_typeIds runs parallel to the names: the property's selection is an index into both, so
        // they must be filled together and in the same order.
        m_typeIds.push_back(type);
    }
    m_typeNames = names;
    m_dataType.SetItems(names);
    m_dataType.SetDefaultIndex(builtIndex);
    m_dataType.SetSelection(builtIndex);
}

// Copies the texts from storage into the properties, the opposite direction to CommitProperties.
// They come from the storage signal even when the samples are linked, and a signal without a
// source shows empty source texts.
void CGuiSignal::RefreshTexts() {
    DM::Source* source = GetSource();
    m_dataSource.SetValue(source != nullptr ? CString(source->GetName().c_str()) : CString());
    m_dataSourceType.SetValue(source != nullptr ? CString(source->GetTypeName().c_str()) : CString());
    m_technicalName.SetValue(m_storageSignal->GetName().c_str());
    m_symbolicName.SetValue(m_storageSignal->GetSymbol().c_str());
    m_comment.SetValue(m_storageSignal->GetComment().c_str());
    m_axis.SetUnit(m_storageSignal->GetUnit().c_str());
    NoteChange();
}

// --- Texts and the storage signal

CString CGuiSignal::GetSymbol() { return m_storageSignal->GetSymbol().c_str(); }
CString CGuiSignal::GetName() { return m_storageSignal->GetName().c_str(); }
CString CGuiSignal::GetComment() { return m_storageSignal->GetComment().c_str(); }
CString CGuiSignal::GetUnit() { return m_storageSignal->GetUnit().c_str(); }
CString CGuiSignal::GetGroup() { return m_storageSignal->GetGroup().c_str(); }

CString CGuiSignal::GetSourceName() {
    DM::Source* source = GetSource();
    return source != nullptr ? CString(source->GetName().c_str()) : CString();
}

CString CGuiSignal::GetKey() { return CString(m_storageSignal->GetKey()->ToString().c_str()); }

std::int32_t CGuiSignal::GetTypeId() {
    // A type outside the table offers no entry: the built type stays selected.
    const int selection = m_dataType.GetSelection();
    if (selection >= 0 && selection < static_cast<int>(m_typeIds.size()))
        return m_typeIds[static_cast<std::size_t>(selection)];
    return static_cast<std::int32_t>(m_builtType);
}

DM::Source* CGuiSignal::GetSource() { return m_storageSignal->GetSource(); }
std::uint32_t CGuiSignal::GetSourceIndex() { return GetSource()->GetIndex(); }
std::int32_t CGuiSignal::GetSourceTypeIndex() { return GetSource()->GetTypeIndex(); }
std::uint32_t CGuiSignal::GetDirBlockId() const { return m_storageSignal->GetKey()->DirBlockId; }
bool CGuiSignal::IsDetached() { return m_storageSignal->IsDetached(); }
void CGuiSignal::SetGroup(const CString& group) {
    m_storageSignal->SetGroup(group.GetString());
    NoteChange();
}

// Storage keeps the times unshifted and the offset is added on reading: a first sample at 2 s with
// an offset of 0.5 s starts at 2.5 s.
std::int64_t CGuiSignal::GetStartTime() { return m_dataSignal->GetMinTime() + GetTimeOffset(); }
std::int64_t CGuiSignal::GetEndTime() { return m_dataSignal->GetMaxTime() + GetTimeOffset(); }
std::int64_t CGuiSignal::GetSampleCount() { return m_dataSignal->GetSampleCount(); }

// Reads document 1 of the signal's metadata. The result is null when there is none or it cannot be
// read; otherwise the caller owns the reader and must delete it.
DM::XmlString* CGuiSignal::ReadMetaData() {
    DM::MetaDataMap& metaData = m_storageSignal->GetMetaData();
    if (!metaData.Has(1))
        return nullptr;
    auto reader = std::make_unique<DM::XmlString>(false);
    if (metaData.ReadDocument(1, *reader) != DM::StorageResult::Ok)
        return nullptr;
    return reader.release();
}

// --- Time

std::int64_t CGuiSignal::SecondsToNs(double seconds) {
    constexpr double kLimit = static_cast<double>(DM::kGapFlag);  // 2^62 ns
    const double ns = seconds * kNsPerSecond;
    if (std::isnan(ns))
        return 0;
    // Limited before the cast, because converting a double outside the range of the integer is
    // undefined. Infinities end at the limits, and fractions of a nanosecond are cut off towards
    // zero.
    return static_cast<std::int64_t>(std::clamp(ns, -kLimit, kLimit));
}

std::int64_t CGuiSignal::GetTimeOffset() { return SecondsToNs(m_timeOffset.GetValue()); }
std::int64_t CGuiSignal::GetOriginalOffset() const { return SecondsToNs(m_originalOffset); }
bool CGuiSignal::HasRelativeTimes() { return m_dataSignal->HasRelativeTime(); }

void CGuiSignal::SetTimeOffset(std::int64_t offset) {
    if (m_timeOffset.IsReadOnly())
        return;
    // Never moved before 0 on the time line.
    offset = std::clamp(offset, -m_dataSignal->GetMinTime(), kMaxTimeOffset);
    // Divided rather than multiplied by 10^-9, so that whole seconds stay exact.
    m_timeOffset.SetValue(static_cast<double>(offset) / kNsPerSecond);
}

// --- Update checks

bool CGuiSignal::CheckNewData(std::int64_t& earliest) {
    // Works on unshifted storage times and reports each growth once, because the new end is
    // remembered. The caller's earliest is only ever lowered: with a last end of 10, a new end of
    // 15 and earliest at 12, it becomes 10. One variable can thus collect the minimum over several
    // signals.
    const std::int64_t end = m_dataSignal->GetMaxTime();
    if (m_lastEndTime >= end)
        return false;
    earliest = std::min(earliest, m_lastEndTime);
    m_lastEndTime = end;
    return true;
}

bool CGuiSignal::CheckTimeOffsetChanged() {
    const std::int64_t offset = GetTimeOffset();
    if (offset == m_lastTimeOffset)
        return false;
    // Remembering the offset uses up the change, so a second call without another edit returns
    // false.
    m_lastTimeOffset = offset;
    return true;
}

// The type choices were built for m_builtType, so they no longer fit once storage reports another
// type.
bool CGuiSignal::HasTypeChanged() { return m_storageSignal->GetType() != m_builtType; }

// --- Plug-ins

bool CGuiSignal::SelectTypePlugin(std::int32_t type, std::uint32_t pluginId) {
    // Plug-ins are kept per type and plug-in number until the signal is destroyed, so returning to
    // an earlier type finds its plug-in with the settings it had. The result is true only when a
    // plug-in was made by this call, which OnPropertyChanged uses to set up a new one.
    const auto key = std::make_pair(static_cast<std::uint32_t>(type), pluginId);
    bool created = false;
    auto found = m_plugins.find(key);
    if (found == m_plugins.end()) {
        m_lastPluginId = pluginId;
        bool standIn = false;
        std::unique_ptr<CSignalTypePlugin> plugin = CreatePlugin(key.first, pluginId, standIn);
        found = m_plugins.emplace(key, std::move(plugin)).first;
        if (standIn)
            m_standIns.insert(key);
        created = true;
    }
    if (m_currentPlugin != found->second.get())
        NoteChange();
    m_currentPlugin = found->second.get();
    // Done at every selection, not just at creation, so a plug-in that is selected again also gets
    // the cached range. An entry with min above max holds no range and is not passed on.
    const MinMaxEntry& range = GetMinMaxCache(type);
    if (range.min <= range.max)
        m_currentPlugin->SetAutoRange(range.min, range.max);
    return created;
}

std::unique_ptr<CSignalTypePlugin> CGuiSignal::CreatePlugin(std::uint32_t type, std::uint32_t pluginId,
                                                            bool& standIn) {
    CPluginManager* registry = GetPluginManager();
    CPluginInfo* info = registry->FindPluginInfo(type, pluginId);
    standIn = info == registry->GetDefaultPluginInfo();
    if (!standIn) {
        // A plug-in library's factory is outside code: one that makes nothing
        // or throws leaves its type unknown, like a type without a plug-in.
        try {
            // The unique_ptr takes over the new plug-in at once; a null result falls through to
            // the log message and the default plug-in.
            if (std::unique_ptr<CSignalTypePlugin> plugin{info->CreatePlugin(m_context)})
                return plugin;
            LogMessage(CAT_GENERAL, L"CGuiSignal - the plug-in %u of data type %u made no plug-in; the type is shown as unknown\n",
                       pluginId, type);
        } catch (...) {
            LogMessage(CAT_GENERAL, L"CGuiSignal - the plug-in %u of data type %u threw; the type is shown as unknown\n",
                       pluginId, type);
        }
        standIn = true;
    }
    // This call is outside the try block, so an exception from the default plug-in reaches the
    // caller. SelectTypePlugin has not yet added a map entry at that point.
    return std::unique_ptr<CSignalTypePlugin>(registry->GetDefaultPluginInfo()->CreatePlugin(m_context));
}

void CGuiSignal::OnPropertyChanged(CProperty* property, const void* oldValue) {
    if (m_currentPlugin != nullptr && property == m_currentPlugin->GetAutoFormatProperty()) {
        // Only a switch from off to on is noted. The format itself is applied later, in
        // CommitProperties.
        if (m_currentPlugin->GetAutoFormatProperty()->GetValue() && !*static_cast<const bool*>(oldValue))
            m_pendingAutoFormat = true;
        return;
    }
    if (property == &m_timeOffset) {
        // The handler's own write-back is part of the change it handles.
        if (!m_inTimeOffsetChange)
            OnTimeOffsetChanged(*static_cast<const double*>(oldValue));
        return;
    }
    if (property == &m_dataType) {
        const int oldSelection = *static_cast<const int*>(oldValue);
        const int newSelection = m_dataType.GetSelection();
        const auto valid = [&](int i) { return i >= 0 && i < static_cast<int>(m_typeIds.size()); };
        // Either index can be -1 when the built type is outside the table, and must not be used on
        // m_typeIds.
        if (!valid(oldSelection) || !valid(newSelection))
            return;
        // Kept before SelectTypePlugin replaces m_currentPlugin, because its auto-format setting
        // is handed on below.
        CSignalTypePlugin* previous = m_currentPlugin;
        const std::int32_t oldType = m_typeIds[static_cast<std::size_t>(oldSelection)];
        const bool created = SelectTypePlugin(m_typeIds[static_cast<std::size_t>(newSelection)], 1);
        auto oldPlugin = m_plugins.find(std::make_pair(static_cast<std::uint32_t>(oldType), 1u));
        if (oldPlugin == m_plugins.end())
            return;
        CBooleanProperty* autoFormat = m_currentPlugin->GetAutoFormatProperty();
        // Only a newly made plug-in takes over the auto-format setting; one that was used before
        // keeps its own.
        if (created && autoFormat != nullptr) {
            CBooleanProperty* before = previous != nullptr ? previous->GetAutoFormatProperty() : nullptr;
            // Set before the listener is attached, so that this copy does not count as the user
            // switching auto-format on. The format is applied right here instead of waiting for
            // CommitProperties.
            autoFormat->SetValue(before != nullptr && before->GetValue());
            autoFormat->AddChangeListener(this);
            if (autoFormat->GetValue())
                ApplyAutoFormat(m_document);
        }
        CIntProperty* oldHeight = oldPlugin->second->GetHeightProperty();
        CIntProperty* newHeight = m_currentPlugin->GetHeightProperty();
        // Unlike auto-format, the height is carried over to plug-ins that were used before as
        // well, so the row keeps its height when the type changes.
        if (oldHeight != nullptr && newHeight != nullptr && oldHeight != newHeight)
            newHeight->SetValue(oldHeight->GetValue());
    }
}

void CGuiSignal::OnTimeOffsetChanged(double oldSeconds) {
    const double now = m_timeOffset.GetValue();
    // A NaN compares unequal to everything, so it passes this test and is caught by the finite
    // check below.
    if (now == oldSeconds)
        return;
    // Restores the flag on every way out, including the early return below and an exception. Left
    // set, it would make OnPropertyChanged ignore all later edits of the offset.
    struct Guard {
        bool& flag;
        explicit Guard(bool& f) : flag(f) { flag = true; }
        ~Guard() { flag = false; }
    } guard(m_inTimeOffsetChange);
    // Not a number of seconds: the old offset stays.
    if (!std::isfinite(now)) {
        m_timeOffset.SetValue(oldSeconds);
        return;
    }
    const std::int64_t before = SecondsToNs(oldSeconds);
    // Writes the entered value back limited and in whole nanoseconds, so the property shows the
    // offset that is really used.
    SetTimeOffset(SecondsToNs(now));
    // The linked flags of this signal's document move once, by the offset's
    // net change after clamping. Both offsets lie within +-2^62 ns.
    const std::int64_t difference = GetTimeOffset() - before;
    if (difference != 0 && m_document != nullptr)
        m_document->GetFlagList().ShiftSignalFlags(this, difference);
    NotifyToolBoxes(kFlagsToolBox, nullptr, false);
}

void CGuiSignal::CommitProperties() {
    // Comes before UpdateProperties so that the plug-in updates from the newly applied format. The
    // document used is the active one, which need not be m_document.
    if (m_pendingAutoFormat) {
        ApplyAutoFormat(GetActiveOrvalenDoc());
        m_pendingAutoFormat = false;
    }
    m_currentPlugin->UpdateProperties();
    // Only symbol, comment and unit go back to storage. The technical name and the source texts
    // are shown but not written here.
    m_storageSignal->SetSymbol(m_symbolicName.GetValue().GetString());
    m_storageSignal->SetComment(m_comment.GetValue().GetString());
    m_storageSignal->SetUnit(m_axis.GetUnit().GetString());
    // Colours and the rest of the plug-in's properties changed in place.
    NoteChange();
}

CPropertyTree* CGuiSignal::GetPropertyTree() {
    CPropertyTree* tree = m_currentPlugin->GetPropertyTree();
    // "Common" as the first group shows that this tree was completed by an earlier call; going on
    // would add the groups a second time. Each plug-in has its own tree, so the check is made per
    // tree.
    if (tree == nullptr || tree->GetFirstGroup() == &m_common)
        return tree;
    tree->AddGroupFirst(&m_common);
    if (m_axis.HasRange())
        m_axis.AddProperties(m_currentPlugin->GetValueRangeGroup());
    return tree;
}

// --- Display state

int CGuiSignal::CompareViewPos(CGuiSignal& other) {
    const auto three = [](auto a, auto b) { return a < b ? -1 : (b < a ? 1 : 0); };
    // -1 ("none") sorts after every position.
    const auto unplaced = [](std::int32_t pos) { return pos == -1 ? 1 : 0; };
    // Position 3 against -1 compares 0 with 1 here and sorts first, although -1 is the smaller
    // number.
    if (int c = three(unplaced(m_viewPos), unplaced(other.m_viewPos)); c != 0)
        return c;
    if (int c = three(m_viewPos, other.m_viewPos); c != 0)
        return c;
    DM::Source* mine = GetSource();
    DM::Source* theirs = other.GetSource();
    // Signals without a source come after those with one. Past this test either both sources exist
    // or neither does, so checking mine alone is enough below.
    if (int c = three(mine == nullptr ? 1 : 0, theirs == nullptr ? 1 : 0); c != 0)
        return c;
    if (mine != nullptr) {
        if (int c = three(mine->GetIndex(), theirs->GetIndex()); c != 0)
            return c;
    }
    // The storage index decides between signals that are equal so far, which keeps their order the
    // same from one sort to the next.
    return three(m_storageSignal->GetIndex(), other.m_storageSignal->GetIndex());
}

// --- Type questions

bool CGuiSignal::IsBoolType() { return GetTypeId() == kTypeBool; }
bool CGuiSignal::IsFloatType() { return GetTypeId() == kTypeReal || GetTypeId() == kTypeDouble; }

// Judges the type selected for display, not the stored one. The listed ids are the exceptions, so
// an id not named here counts as numeric.
bool CGuiSignal::IsNumericType() {
    switch (GetTypeId()) {
        case 17:
        case 18:
        case 19:
        case 21:
        case 22:
        case 23:
        case 24:
            return false;
        default:
            return true;
    }
}

bool CGuiSignal::IsUrlType() { return GetTypeId() == kTypeUrl; }
// Asks for the stored type, so choosing another display type does not change the answer.
bool CGuiSignal::IsVideo() { return m_storageSignal->GetType() == static_cast<std::uint32_t>(kTypeVideo); }
bool CGuiSignal::IsLinked() { return !m_storageSignal->GetLinkFile().empty(); }

// --- Height

int CGuiSignal::GetHeight() {
    // A plug-in with a height property decides alone. Without one the default height is used,
    // limited to the plug-in's range, with the minimum tested first as it takes precedence in
    // SetHeight too.
    if (CIntProperty* height = m_currentPlugin->GetHeightProperty())
        return static_cast<int>(height->GetValue());
    const int min = m_currentPlugin->GetMinHeight();
    const int max = m_currentPlugin->GetMaxHeight();
    if (min > kDefaultHeight)
        return min;
    if (max < kDefaultHeight)
        return max;
    return kDefaultHeight;
}

void CGuiSignal::SetHeight(int height) {
    CIntProperty* property = m_currentPlugin->GetHeightProperty();
    if (property == nullptr)
        return;
    // The minimum wins when the limits cross.
    height = std::max(std::min(height, m_currentPlugin->GetMaxHeight()), m_currentPlugin->GetMinHeight());
    property->SetValue(height);
}

// --- Forwarders

CBooleanProperty* CGuiSignal::GetAutoFormatProperty() { return m_currentPlugin->GetAutoFormatProperty(); }
// These properties belong to the current plug-in, so a pointer obtained before a type change may
// refer to a plug-in that is no longer shown.
CBooleanProperty* CGuiSignal::GetAutoScaleProperty() { return m_currentPlugin->GetAutoRangeProperty(); }
CEnumTypeProperty* CGuiSignal::GetEnumProperty() { return m_currentPlugin->GetEnumerationProperty(); }
CFloatProperty* CGuiSignal::GetMinProperty() { return m_currentPlugin->GetMinProperty(); }
CFloatProperty* CGuiSignal::GetMaxProperty() { return m_currentPlugin->GetMaxProperty(); }
int CGuiSignal::GetMinHeight() { return m_currentPlugin->GetMinHeight(); }
int CGuiSignal::GetMaxHeight() { return m_currentPlugin->GetMaxHeight(); }
COLORREF CGuiSignal::GetCurveColor() { return m_currentPlugin->GetCurveColor(); }

bool CGuiSignal::ValueToPixel(const common::renderer::RectI& area, double value, int* y) {
    return m_currentPlugin->ValueToPixel(area, value, y);
}

bool CGuiSignal::PixelToValue(const common::renderer::RectI& area, int y, double* value) {
    return m_currentPlugin->PixelToValue(area, y, value);
}

void CGuiSignal::RefreshTypeProperties() { m_currentPlugin->UpdateProperties(); }

// The index is passed by address and lives in the signal, so a value that one plug-in stores is
// there for the next plug-in after a type change.
void CGuiSignal::ApplyAutoFormat(COrvalenDoc* document) {
    // Without a document a new index stays -1 inside the data type.
    m_currentPlugin->ApplyAutoFormat(&m_cscIndex, document);
    NoteChange();
}

bool CGuiSignal::IsFillEnabled() {
    CBooleanProperty* fill = m_currentPlugin->GetFillProperty();
    // A plug-in without a fill property counts as not filled.
    return fill != nullptr && fill->GetValue();
}
