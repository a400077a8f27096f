// doc::Signal is the item of a document's signal list: a small facade inside
// every CGuiSignal through which views, render tasks, flags and tool boxes
// reach the signal without knowing CGuiSignal or its data-type plug-in. Texts
// come out as wide strings, colours as 0x00RRGGBB.
//
// doc::SignalDataLock borrows one block of a signal's samples for its
// lifetime, on the stack or held by a render task; it is released on the
// thread that made it.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/renderer/Color.h"
#include "foundation/renderer/RendererTypes.h"
#include "platform/mfc/afx.h"
#include "storage/trace/StampArray.h"

class CGuiSignal;
class CSignalAxis;
class EnumTypeDefinition;
struct RawSample;

namespace DM {
class XmlString;
}

namespace common::renderer {
class Renderer;
}

namespace doc {

class Signal {
public:
    explicit Signal(CGuiSignal* owner) : m_owner(owner) {}
    virtual ~Signal() = default;
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    CGuiSignal* GetGuiSignal() const { return m_owner; }

    // Drawn when the signal is made and again at every change of what a list
    // of signals shows: its texts and group (symbol, unit, comment), its
    // colour and data type, its visibility. The stamps come from one counter
    // of the program and none is drawn twice, so a stamp recorded earlier
    // equals the current one only for the same signal unchanged since, even
    // where a new signal took the address of one that went away. The list of
    // the Signals tool box keeps its items while their stamps hold.
    std::uint64_t GetChangeStamp() const { return m_changeStamp; }
    // Draws a new stamp; CGuiSignal calls it at each such change.
    void NoteChange() { m_changeStamp = NextChangeStamp(); }

    std::wstring GetSymbol() const;
    std::wstring GetName() const;
    std::wstring GetComment() const;
    std::wstring GetUnit() const;
    std::wstring GetGroup() const;
    std::wstring GetSourceName() const;
    std::wstring GetKey() const;
    std::int64_t GetTimeOffset() const;
    std::int64_t GetStartTime() const;
    std::int64_t GetEndTime() const;
    std::int64_t GetSampleCount() const;
    // Index of the last sample that holds a value.
    std::int64_t GetLastValueSample() const;
    std::uint32_t GetDirBlockId() const;

    // Only between locking and unlocking a block.
    std::wstring FormatValue(int index, bool showControlCharacters, bool escapeCharacters) const;
    // Each out pointer may be null.
    bool GetSampleAtIndex(std::int64_t index, std::int64_t* time, std::wstring* text, double* value,
                          RawSample* raw) const;
    bool GetSampleAtTime(std::int64_t time, std::int64_t* index, std::int64_t* sampleTime, std::wstring* text,
                         double* value, RawSample* raw) const;

    // Drawing through the current data type; BeginDrawing passes the view
    // setting "CompactGraphView" on.
    void* BeginDrawing(common::renderer::Renderer* renderer, common::renderer::Renderer* markerRenderer,
                       const common::renderer::RectI& area, double xOrigin, std::int64_t startTime,
                       double scale, const wchar_t* pathText, DM::XmlString* metaData) const;
    // times: the block's stamps as SignalDataLock gives them in place.
    int DrawSamples(common::renderer::Renderer* renderer, common::renderer::Renderer* markerRenderer,
                    void* state, int pass, const void* samples, const DM::StampArray& times, int count) const;
    // The line pass given the block that begins at time by its kept
    // summary alone, without locking it (see CGuiSignal::DrawSummaryOnly).
    bool DrawSummaryOnly(void* state, std::int64_t time, std::int64_t& blockEnd, std::int64_t& lastSample) const;
    void EndDrawing(void* state) const;
    bool DrawValueLine(common::renderer::Renderer* renderer, const common::renderer::RectI& area,
                       double value, common::renderer::Color color) const;
    // 0x00RRGGBB.
    void GetCurveColor(std::uint32_t& color) const;
    int GetMarkerMode() const;
    // Null when the data type has no enumeration or selects none.
    const EnumTypeDefinition* GetEnumType() const;
    int GetHeight() const;
    // Clamped to the data type's limits, GetMinHeight .. GetMaxHeight;
    // nothing without a "Height" property.
    void SetHeight(int height) const;
    int GetMinHeight() const;
    int GetMaxHeight() const;
    bool PixelToValue(common::renderer::RectI area, int pixel, double* value) const;
    bool ValueToPixel(common::renderer::RectI area, double value, float* pixel) const;
    // A new reader over the signal's meta-data document 1, or null; the caller
    // deletes it.
    DM::XmlString* ReadMetaData() const;
    CSignalAxis& GetAxis() const;
    bool IsAxisVisible() const;

    bool IsBackground() const;
    void SetBackground(bool background) const;
    bool IsSelected() const;
    // Whether the value changed.
    bool SetSelected(bool selected) const;
    // Bit 2 of "CheckState"; SetVisible changes no other bit.
    bool IsVisible() const;
    void SetVisible(bool visible) const;
    // -1: not stacked.
    std::int32_t GetStackIndex() const;
    void SetStackIndex(std::int32_t index) const;

    bool IsBoolType() const;
    bool IsFloatType() const;
    bool IsNumericType() const;
    bool IsUrlType() const;
    bool IsVideo() const;
    bool IsLinked() const;
    bool IsFillEnabled() const;

    std::int32_t* GetFileState() const;
    bool RetryLinkedFile() const;
    void CheckLinkedFile() const;

private:
    // Any thread may make a signal.
    static std::uint64_t NextChangeStamp();

    CGuiSignal* m_owner;  // the signal this facade lives in
    std::uint64_t m_changeStamp = NextChangeStamp();
};

class SignalDataLock {
public:
    // Locks the block at time (see ISignal::LockSamples); count tells whether
    // anything was locked. Nothing stays locked when the lock call throws.
    SignalDataLock(Signal* signal, std::int64_t& time, std::int64_t& endTime, const void*& data,
                   const std::int64_t*& times, std::int64_t& firstIndex);
    // The same with the stamps read where the block holds them (see
    // CGuiSignal::LockBlock), for drawing.
    SignalDataLock(Signal* signal, std::int64_t& time, std::int64_t& endTime, const void*& data,
                   DM::StampArray& times, std::int64_t& firstIndex);
    ~SignalDataLock() { Release(); }
    SignalDataLock(const SignalDataLock&) = delete;
    SignalDataLock& operator=(const SignalDataLock&) = delete;

    void Release();
    // Releases and frees a lock kept on the heap; accepts null.
    static void Delete(SignalDataLock* lock);

    // The number of samples locked; 0 when nothing is.
    std::uint32_t GetCount() const { return m_count; }

private:
    Signal* m_signal;
    std::uint32_t m_count = 0;
};

}  // namespace doc
