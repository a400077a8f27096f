// CGuiSignal is one stored signal of an open trace as a document shows it. It
// adds to the storage signal what belongs to the display: the time offset,
// the data-type plug-ins that decode and draw the samples, the value range
// seen per data type, the display state, the read-only texts of the property
// tool box and a re-entrant lock through which views and render workers
// borrow one block of samples at a time.
//
// Everything but the sample access runs on the user-interface thread. The
// sample access (LockSamples to FormatValue, GetSampleAt*, GetRawSample) is
// also called from render workers; the signal lock serialises it. While a
// thread holds a block, its nested calls read that block when what they ask
// for lies in it and fail otherwise: they never free or unpin what an outer
// hold handed out.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <memory>
#include <set>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "controls/CFloatProperty.h"
#include "controls/CPropertyGroup.h"
#include "controls/CStringProperty.h"
#include "controls/CTextChoiceProperty.h"
#include "controls/IPropertyChangeListener.h"
#include "document/CSignalAxis.h"
#include "document/ISignal.h"
#include "document/Signal.h"
#include "foundation/TimeUnits.h"
#include "foundation/XmlKeptContent.h"
#include "foundation/renderer/RendererTypes.h"
#include "storage/trace/Signal.h"
#include "storage/trace/StampArray.h"
#include "storage/trace/TraceHandle.h"

class CBooleanProperty;
class CPropertyTree;
class CEnumTypeProperty;
class CDevice;
class COrvalenDoc;
class CSignalTypePlugin;
struct PluginContext;

namespace plotting {
class SampleSummary;
}

namespace DM {
class XmlString;
}

// Is told when a file that a signal watches changes.
class IFileChangeListener {
public:
    virtual void OnFileChanged() = 0;

protected:
    ~IFileChangeListener() = default;
};

class CGuiSignal : public ISignal,
                   public IPropertyChangeListener,
                   public IFileChangeListener,
                   public doc::Signal {
public:
    // Largest time offset in ns: 75 years of 365 days.
    static constexpr std::int64_t kMaxTimeOffset = 75 * 365 * kNsPerDay;
    // Height of a row whose data type has no "Height" property, within the
    // type's limits.
    static constexpr int kDefaultHeight = 50;
    // Automatic-format indices are handed out 0, 1, 2 ... per document; a
    // stored "CscIndex" beyond this (or below -1) is an error of the record,
    // read as -1, so that no index counts past the 32 bits.
    static constexpr std::int32_t kMaxCscIndex = 0x3FFFFFFF;

    // The range seen so far of one data type's values.
    struct MinMaxEntry {
        std::int64_t progress = 0;  // samples scanned
        double min = 1.7976931348623157e308;
        double max = -1.7976931348623157e308;
    };

    // document and device may be null; context is handed to every plug-in.
    CGuiSignal(DM::Signal* storageSignal, COrvalenDoc* document, CDevice* device, PluginContext* context);
    ~CGuiSignal() override;
    CGuiSignal(const CGuiSignal&) = delete;
    CGuiSignal& operator=(const CGuiSignal&) = delete;

    // --- ISignal
    CString GetSymbol() override;
    CString GetName() override;
    CString GetComment() override;
    CString GetUnit() override;
    CString GetGroup() override;
    CString GetSourceName() override;
    CString GetKey() override;
    std::int32_t GetTypeId() override;
    std::int64_t GetTimeOffset() override;
    DM::Source* GetSource() override;
    DM::Signal* GetStorageSignal() override { return m_storageSignal; }
    double GetMin() override;
    double GetMax() override;
    std::int64_t GetStartTime() override;
    std::int64_t GetEndTime() override;
    std::int64_t GetSampleCount() override;
    std::uint32_t LockSamples(std::int64_t& time, std::int64_t& endTime, const void*& data,
                              const std::int64_t*& times, std::int64_t& firstIndex) override;
    // LockSamples without the array: times reads the stamps where the block
    // holds them (a copy only for a signal with a time offset). Unlocked by
    // UnlockSamples.
    std::uint32_t LockBlock(std::int64_t& time, std::int64_t& endTime, const void*& data, DM::StampArray& times,
                            std::int64_t& firstIndex);
    int GetSampleSizes(std::vector<std::uint32_t>& sizes, std::vector<std::uint32_t>& offsets) override;
    void UnlockSamples() override;
    // How many signals' sample blocks the calling thread holds (from
    // LockSamples to its outermost UnlockSamples); code that waits for render
    // workers checks it, as a worker may be waiting for such a block.
    static int BlocksHeldByThisThread();
    // The min/max summary of the block this thread holds (samples and count
    // as LockSamples or LockBlock handed them out), made by the current plug-in when the
    // block is first drawn and kept past the hold, until the budget of all
    // signals' summaries evicts it; null where the plug-in makes none.
    // Valid until UnlockSamples.
    const plotting::SampleSummary* SummarizeHeldBlock(const void* samples, int count);
    // Render workers: the line pass of a drawing (state, of the current
    // plug-in) given the block that begins at time (display ns) by its kept
    // summary alone, where the plug-in takes it that way (see
    // CSignalTypePlugin::DrawSummaryOnly); then blockEnd is where the next
    // block begins and lastSample the time of its last sample. False when
    // the block has to be read: no summary kept of it, or the last block of
    // the signal, which may still grow. Expects no block held by this thread.
    bool DrawSummaryOnly(void* state, std::int64_t time, std::int64_t& blockEnd, std::int64_t& lastSample);
    // Bytes of the summaries this signal keeps, and of those of every signal.
    std::size_t GetSummaryBytes();
    static std::size_t GetAllSummaryBytes();
    // What every signal's summaries may hold together.
    static constexpr std::size_t kSummaryBudget = std::size_t{64} << 20;
    bool GetSampleAtTime(std::int64_t time, std::int64_t* index, std::int64_t* sampleTime, CString* text,
                         double* value, RawSample* raw) override;
    bool GetSampleAtIndex(std::int64_t index, std::int64_t* time, CString* text, double* value,
                          RawSample* raw) override;
    CString FormatValue(int index, bool showControlCharacters, bool escapeCharacters) override;
    // Index of the last sample that holds a value, -1 when none does: from
    // the index the file names (its last sample where the file names none
    // within the samples) back past gap samples. Found once per data signal
    // and extent. Expects no block held by this thread.
    std::int64_t GetLastValueSample();

    // --- IPropertyChangeListener, IFileChangeListener
    void OnPropertyChanged(CProperty* property, const void* oldValue) override;
    // No file is watched in this program, so nothing calls it.
    void OnFileChanged() override {}

    // --- The storage signal
    DM::Signal* GetDataSignal() const { return m_dataSignal; }
    // Only while the signal belongs to a source.
    std::uint32_t GetSourceIndex();
    std::int32_t GetSourceTypeIndex();
    std::uint32_t GetDirBlockId() const;
    bool IsDetached();
    void SetGroup(const CString& group);

    // --- Time
    // Clamped to [-(first time stamp), kMaxTimeOffset]; nothing while the
    // offset is read-only.
    void SetTimeOffset(std::int64_t offset);
    std::int64_t GetOriginalOffset() const;
    bool IsTimeOffsetReadOnly() const { return m_timeOffset.IsReadOnly(); }
    bool HasRelativeTimes();

    // --- Update checks of the document's synchronisation
    // New samples since the last call: earliest becomes the smaller of itself
    // and the end seen before.
    bool CheckNewData(std::int64_t& earliest);
    bool CheckTimeOffsetChanged();
    bool HasTypeChanged();
    // Scans the shown type's samples for at most one clock tick, resuming
    // where the last call stopped; whether the range widened. A block drawn
    // before gives its range from its kept summary, without being read.
    bool UpdateMinMax();

    // --- Value ranges and sample access
    // The range of the values in effect in [from, to) widened into min and
    // max. False when the deadline (a GetTickCount64 value) ended the walk:
    // then the shown type's range seen so far is added as well.
    bool GetValueRangeInTime(std::int64_t from, std::int64_t to, double& min, double& max,
                             ULONGLONG deadline);
    // Created as a new entry when missing.
    MinMaxEntry& GetMinMaxCache(std::int32_t type);
    // Resets an entry that does not fit the stored samples.
    void ValidateMinMaxCache(MinMaxEntry& entry);
    // Sample i of the locked block; {null, 0} without one or when its layout
    // does not decode.
    RawSample GetRawSample(int index);
    // Forgets a decoded layout; the block a thread holds stays held.
    void ClearSampleCache();

    // --- Snapping to the signal's values
    // A distance that never limits a search: the largest time.
    static constexpr std::int64_t kUnlimitedDistance = DM::kMaxTime;
    // Search modes of FindNextEdge, combinable.
    static constexpr int kSearchBackward = 1;
    static constexpr int kSearchForward = 2;
    // The nearest event of the shown data type around time (display ns, the
    // offset included), within distance; time becomes the hit. Gives up, false,
    // once the deadline (a GetTickCount64 value) has passed.
    bool FindNextValueChange(std::int64_t& time, std::int64_t distance, ULONGLONG deadline);
    // The nearest change of a Boolean signal's raw value around time, looking
    // in the directions of mode; the same rules otherwise.
    bool FindNextEdge(std::int64_t& time, std::int64_t distance, int mode, ULONGLONG deadline);

    // Makes the plug-in of (type, plug-in id) current, creating it when
    // missing; whether it was created. A type the registry has no plug-in for,
    // or whose factory makes none or throws, gets the registry's bare
    // plug-in (logged).
    bool SelectTypePlugin(std::int32_t type, std::uint32_t pluginId);
    CSignalTypePlugin* GetCurrentPlugin() const { return m_currentPlugin; }

    // --- Display state
    std::int32_t GetViewPos() const { return m_viewPos; }
    void SetViewPos(std::int32_t pos) { m_viewPos = pos; }
    static constexpr std::int32_t kDefaultColumnWidth = 100;  // pixels, until the user or the table sets one
    std::int32_t GetColumnWidth() const { return m_columnWidth; }
    void SetColumnWidth(std::int32_t width) { m_columnWidth = width; }
    std::int32_t GetCscIndex() const { return m_cscIndex; }
    void SetCscIndex(std::int32_t index) { m_cscIndex = index; }
    void SetCheckStateBits(bool on, std::uint32_t bits) {
        const std::uint32_t state = on ? (m_checkState | bits) : (m_checkState & ~bits);
        if (state != m_checkState)
            NoteChange();
        m_checkState = state;
    }
    bool TestCheckState(std::uint32_t bits) const { return (m_checkState & bits) != 0; }
    std::uint32_t GetCheckState() const { return m_checkState; }
    // Display order: "ViewPos" (-1 last), then signals with a source before
    // those without, then source index, then index in the source. Negative,
    // 0 or positive; a strict weak order.
    int CompareViewPos(CGuiSignal& other);
    static bool IsBeforeInView(CGuiSignal* a, CGuiSignal* b) { return a->CompareViewPos(*b) < 0; }

    // --- Type questions
    bool IsBoolType();
    bool IsFloatType();
    bool IsNumericType();
    bool IsUrlType();
    bool IsVideo();
    bool IsLinked();

    // --- Height
    int GetHeight();
    // Clamped to the data type's limits; nothing without a "Height" property.
    void SetHeight(int height);

    // --- Forwarders to the current plug-in
    CBooleanProperty* GetAutoFormatProperty();
    CBooleanProperty* GetAutoScaleProperty();
    CEnumTypeProperty* GetEnumProperty();
    CFloatProperty* GetMinProperty();
    CFloatProperty* GetMaxProperty();
    int GetMinHeight();
    int GetMaxHeight();
    COLORREF GetCurveColor();
    bool ValueToPixel(const common::renderer::RectI& area, double value, int* y);
    bool PixelToValue(const common::renderer::RectI& area, int y, double* value);
    void RefreshTypeProperties();
    void ApplyAutoFormat(COrvalenDoc* document);
    bool IsFillEnabled();

    // --- Devices: the devices of this program take no signal selection.
    void SelectInDevice(int) {}
    void ClearDeviceSelection() {}

    // --- Linked files: no file is watched in this program.
    std::int32_t* GetFileState() { return &m_fileState; }
    void CheckLinkedFile(std::int64_t) {}
    bool RetryLinkedFile() { return false; }

    // A new reader over the storage signal's meta-data document 1, or null;
    // the caller deletes it.
    DM::XmlString* ReadMetaData();

    // --- Properties and persistence
    // After the property tool box or a graph command changed properties:
    // applies a pending auto-format and writes the texts back to storage.
    void CommitProperties();
    // The current plug-in's tree with "Common" first and the axis in its
    // value range group; owned by the plug-in.
    CPropertyTree* GetPropertyTree();
    // The "GuiSignal" element of the display settings and of every plug-in,
    // with what LoadSettings kept; without the value ranges found in the
    // samples (the signal's, and the ends of a plug-in's range while its
    // scaling is automatic), it holds only what a person chose.
    void SaveSettings(DM::XmlString& writer, bool withValueRanges = true);
    // Applies what it finds; false when the reader counted an error. The
    // element's attributes and children it does not read, and the "Plugin"
    // elements of types the signal cannot be shown as or the program has no
    // plug-in for, are kept as they stood for SaveSettings.
    bool LoadSettings(DM::XmlString& reader);
    // Stores SaveSettings as the storage signal's meta-data document 0.
    void SaveToStorage();
    // Reloads the settings with the texts of the overridden elements (element
    // name, or plug-in id "/" element name) replaced.
    bool ApplySettingOverrides(const std::map<std::wstring, std::wstring>& overrides);

    // --- The "Common" group
    // Fills "Data Type" with the types the built type may be shown as.
    void BuildTypeChoices();
    // Reads the five texts and the unit again from the storage.
    void RefreshTexts();
    CPropertyGroup* GetCommonGroup() { return &m_common; }
    CTextChoiceProperty* GetDataTypeProperty() { return &m_dataType; }
    CFloatProperty* GetTimeOffsetProperty() { return &m_timeOffset; }
    const std::vector<std::int32_t>& GetTypeIds() const { return m_typeIds; }
    CSignalAxis& GetAxis() { return m_axis; }

    // --- State read and written through the facade
    bool IsBackgroundFlag() const { return m_background; }
    void SetBackgroundFlag(bool background) { m_background = background; }
    bool IsSelectedFlag() const { return m_selected; }
    void SetSelectedFlag(bool selected) { m_selected = selected; }
    std::int32_t GetStackIndexValue() const { return m_stackIndex; }
    void SetStackIndexValue(std::int32_t index) { m_stackIndex = index; }
    COrvalenDoc* GetDocument() const { return m_document; }

private:
    // The block a thread holds, read from the data signal. Its stamps are read
    // where storage keeps them, pinned with the block: single samples and
    // searches copy none. Only LockSamples, which hands out an array, builds
    // one (with the time offset), once per hold.
    struct HeldBlock {
        const std::uint8_t* data = nullptr;
        std::uint32_t count = 0;
        std::int64_t firstIndex = -1;
        DM::StampArray stamps;                 // count + 1 stamps as stored
        // LockSamples' array of count + 1 stamps, when one was asked for this
        // hold (size 0: not yet). Its memory stays from hold to hold and is
        // filled without being cleared first.
        struct StampBuffer {
            std::unique_ptr<std::int64_t[]> stamps;
            std::size_t capacity = 0;
            std::size_t size = 0;
            std::int64_t* Fill(std::size_t n) {
                if (n > capacity) {
                    stamps.reset(new std::int64_t[n]);
                    capacity = n;
                }
                size = n;
                return stamps.get();
            }
        } handedOut;
        // LockBlock's shifted stamps in the stored byte order, on machines
        // whose own order differs.
        std::vector<std::uint8_t> storedOrder;
        std::vector<std::uint32_t> sizes;      // decoded on demand
        std::vector<std::uint32_t> offsets;
        int holds = 0;  // outstanding holds of the holding thread
        std::shared_ptr<const plotting::SampleSummary> summary;  // once asked for
        bool HoldsIndex(std::int64_t index) const {
            return index >= firstIndex && index - firstIndex < count;
        }
        bool HoldsTime(std::int64_t time) const;
    };
    class SampleHold;
    class SampleLock;
    struct EdgeSearch;
    // Reads samples one by one by index (display times and values), holding
    // the block that has them and moving to another only when an index
    // leaves it: the value-change search walks the samples with it.
    class SampleWalker {
    public:
        explicit SampleWalker(CGuiSignal& signal) : m_signal(signal), m_offset(signal.GetTimeOffset()) {}
        ~SampleWalker();
        SampleWalker(const SampleWalker&) = delete;
        SampleWalker& operator=(const SampleWalker&) = delete;

        // Sample index's display time (gap flag cleared) and display value
        // (NaN for a gap); false outside the data, or outside the block this
        // thread held already before the walk.
        bool Read(std::int64_t index, std::int64_t& time, double& value);
        void Release();

    private:
        CGuiSignal& m_signal;
        const std::int64_t m_offset;
        bool m_held = false;  // a block and the signal lock are held for the walk
    };

    // Each expects the signal lock. Holds the block of index or time: the
    // held one when this thread holds a block already, else one from storage.
    bool HoldBlockAtIndex(std::int64_t index);
    bool HoldBlockAtTime(std::int64_t& time);
    void TakeBlock(const std::uint8_t* data, const DM::StampArray& stamps, std::int64_t firstIndex,
                   std::uint32_t count);
    void ReleaseHold();
    // LockSamples and LockBlock: holds the block at time (an offset-shifted
    // time) and keeps the signal lock entered when it could; builds the
    // handed-out array when array is set or the offset is not 0. Expects no
    // signal lock.
    bool LockHeldBlock(std::int64_t time, std::int64_t offset, bool array);
    bool HoldsBlockOnThisThread() const;
    bool DecodeHeldLayout();
    void ReadHeldSample(std::uint32_t i, std::int64_t offset, std::int64_t* time, CString* text,
                        double* value, RawSample* raw);
    // A stored stamp moved by offset, the gap flag kept; a time less offset,
    // kept within 64 bits.
    static std::int64_t ShiftStamp(std::int64_t stamp, std::int64_t offset);
    static std::int64_t UnshiftTime(std::int64_t time, std::int64_t offset);

    // Seconds to ns, truncated, within plus or minus 2^62 (NaN gives 0).
    static std::int64_t SecondsToNs(double seconds);
    // Applies meta-data document 0 when the storage signal has one.
    bool LoadStoredSettings();
    void LoadMinMax(DM::XmlString& reader, std::int32_t type, const char* progressName);
    void LoadPlugin(DM::XmlString& settings);
    bool IsOfferedType(std::int32_t type) const;
    void OnTimeOffsetChanged(double oldSeconds);

    void ResolveDataSignal();
    std::unique_ptr<CSignalTypePlugin> CreatePlugin(std::uint32_t type, std::uint32_t pluginId, bool& standIn);
    void SavePlugin(DM::XmlString& writer, std::pair<std::uint32_t, std::uint32_t> key,
                    CSignalTypePlugin& plugin, bool withValueRange);
    void AddCommonProperties();
    void ReadTimeOffsetAccess();

    DM::Signal* m_storageSignal;
    COrvalenDoc* m_document;
    DM::Signal* m_dataSignal;
    DM::TraceHandle m_linkedTrace;
    CDevice* m_device;
    std::uint32_t m_lastPluginId = 0;
    std::uint32_t m_builtType;
    CStringProperty m_dataSource;
    CStringProperty m_dataSourceType;
    CStringProperty m_symbolicName;
    CStringProperty m_technicalName;
    CStringProperty m_comment;
    CTextChoiceProperty m_dataType;
    CFloatProperty m_timeOffset;
    PluginContext* m_context;
    CTextChoiceProperty::Texts m_typeNames;
    std::vector<std::int32_t> m_typeIds;
    double m_originalOffset = 0;  // seconds
    std::int32_t m_fileState = 0;
    CString m_watchedFile;
    CCriticalSection m_signalLock;
    HeldBlock m_held;
    // Summaries of blocks drawn before, by the block's first index; under the
    // signal lock. An entry serves only the block it was made of, by the
    // plug-in and data signal that made it.
    struct KeptSummary {
        std::uint32_t count = 0;
        std::int64_t firstStamp = 0;
        std::int64_t endStamp = 0;
        const CSignalTypePlugin* plugin = nullptr;
        const DM::Signal* dataSignal = nullptr;
        std::shared_ptr<const plotting::SampleSummary> summary;
        std::uint64_t lastUse = 0;
        std::int64_t lastStamp = 0;  // of the block's last sample
    };
    std::unordered_map<std::int64_t, KeptSummary> m_summaries;
    // The kept summaries' blocks by the time of their first sample (stored,
    // the gap flag cleared): their first indexes.
    std::map<std::int64_t, std::int64_t> m_summaryStarts;
    void KeepSummary(std::int64_t firstIndex, KeptSummary kept);
    void ForgetSummary(std::unordered_map<std::int64_t, KeptSummary>::iterator kept);
    std::size_t m_summaryBytes = 0;
    std::uint64_t m_summaryUses = 0;
    void DropSummaries();
    // The value range of the samples of the block that begins at sample
    // first, from the summary kept of it (none read); how many samples it
    // covers, 0 when no summary tells (count: the samples of the signal).
    std::uint32_t KeptValueRange(std::int64_t first, std::int64_t count, double& min, double& max);
    std::atomic<std::thread::id> m_holder{};
    // What GetLastValueSample found, and from what; under the signal lock.
    struct LastValue {
        const DM::Signal* dataSignal = nullptr;
        std::int64_t named = -1;
        std::int64_t count = -1;
        std::int64_t index = -1;
    } m_lastValue;
    CSignalAxis m_axis;
    std::int64_t m_lastEndTime;
    std::int64_t m_lastTimeOffset = 0;
    std::int32_t m_viewPos = -1;
    std::int32_t m_columnWidth = kDefaultColumnWidth;
    bool m_background = false;
    bool m_selected = false;
    std::int32_t m_stackIndex = -1;
    CPropertyGroup m_common;
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::unique_ptr<CSignalTypePlugin>> m_plugins;
    // The plug-ins that stand in for a type the program cannot show.
    std::set<std::pair<std::uint32_t, std::uint32_t>> m_standIns;
    // "Plugin" elements of the settings kept as they stood, by (type, id).
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::string> m_keptPlugins;
    DM::XmlKeptContent m_keptSettings;
    std::map<std::int32_t, MinMaxEntry> m_minMaxCache;
    CSignalTypePlugin* m_currentPlugin = nullptr;
    std::uint32_t m_checkState = 0xFFFFFFFFu;
    std::int32_t m_cscIndex = -1;
    bool m_pendingAutoFormat = false;
    bool m_inTimeOffsetChange = false;
};
