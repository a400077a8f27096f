/*
 * Gives the rest of the program its view of a signal by passing calls on to the owning CGuiSignal
 * or its current data-type plug-in, converting texts, colours and pixel positions on the way.
 * Drawing is a sequence: BeginDrawing returns a state, DrawSamples and DrawSummaryOnly take it,
 * and EndDrawing gives it back to the plug-in. Sample blocks are reached through SignalDataLock,
 * whose constructors lock a block in the CGuiSignal and whose Release unlocks it. Apart from its
 * change stamp, the facade keeps no signal data of its own.
 */
#include "document/Signal.h"

#include <atomic>

#include "controls/CEnumTypeProperty.h"
#include "datatypes/CSignalTypePlugin.h"
#include "datatypes/PluginContext.h"
#include "document/CGuiSignal.h"
#include "document/RedBlueSwap.h"
#include "storage/trace/Signal.h"

namespace doc {

namespace {
// IsVisible and SetVisible both use this value, so that the test and the change always concern the
// same part of the check state.
constexpr std::uint32_t kVisibleInGraph = 2;

// Copies by the stored length rather than up to the first null character, so a text with embedded
// nulls arrives whole.
std::wstring Wide(const CString& text) {
    return std::wstring(text.GetString(), static_cast<std::size_t>(text.GetLength()));
}
}  // namespace

// The atomic addition hands two threads different numbers even when they call at once. fetch_add
// returns the value before the addition, hence the + 1: the first stamp is 1, the next 2. Relaxed
// order is enough because a stamp only has to be unique; no other data is published through it.
std::uint64_t Signal::NextChangeStamp() {
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

std::wstring Signal::GetSymbol() const { return Wide(m_owner->GetSymbol()); }
std::wstring Signal::GetName() const { return Wide(m_owner->GetName()); }
std::wstring Signal::GetComment() const { return Wide(m_owner->GetComment()); }
std::wstring Signal::GetUnit() const { return Wide(m_owner->GetUnit()); }
std::wstring Signal::GetGroup() const { return Wide(m_owner->GetGroup()); }
std::wstring Signal::GetSourceName() const { return Wide(m_owner->GetSourceName()); }
std::wstring Signal::GetKey() const { return Wide(m_owner->GetKey()); }
std::int64_t Signal::GetTimeOffset() const { return m_owner->GetTimeOffset(); }
std::int64_t Signal::GetStartTime() const { return m_owner->GetStartTime(); }
std::int64_t Signal::GetEndTime() const { return m_owner->GetEndTime(); }
std::int64_t Signal::GetSampleCount() const { return m_owner->GetSampleCount(); }
std::int64_t Signal::GetLastValueSample() const { return m_owner->GetLastValueSample(); }
std::uint32_t Signal::GetDirBlockId() const { return m_owner->GetDirBlockId(); }

std::wstring Signal::FormatValue(int index, bool showControlCharacters, bool escapeCharacters) const {
    return Wide(m_owner->FormatValue(index, showControlCharacters, escapeCharacters));
}

bool Signal::GetSampleAtIndex(std::int64_t index, std::int64_t* time, std::wstring* text, double* value,
                              RawSample* raw) const {
    // The owner fills a CString, so the text takes a detour through this local. A null text is
    // passed on as null, which tells the owner that no text is wanted.
    CString formatted;
    const bool found =
        m_owner->GetSampleAtIndex(index, time, text != nullptr ? &formatted : nullptr, value, raw);
    // This runs even when no sample was found: the caller's string is then overwritten with
    // whatever the owner left in the local, which starts empty. Callers should go by the return
    // value, not by the text.
    if (text != nullptr)
        *text = Wide(formatted);
    return found;
}

bool Signal::GetSampleAtTime(std::int64_t time, std::int64_t* index, std::int64_t* sampleTime,
                             std::wstring* text, double* value, RawSample* raw) const {
    CString formatted;
    const bool found =
        m_owner->GetSampleAtTime(time, index, sampleTime, text != nullptr ? &formatted : nullptr, value, raw);
    // As in GetSampleAtIndex, the caller's old text is replaced whether or not a sample was found.
    if (text != nullptr)
        *text = Wide(formatted);
    return found;
}

// The returned state belongs to the plug-in that is current now. DrawSamples and EndDrawing ask
// for the current plug-in again, so the data type must stay the same from here until EndDrawing.
void* Signal::BeginDrawing(common::renderer::Renderer* renderer, common::renderer::Renderer* markerRenderer,
                           const common::renderer::RectI& area, double xOrigin, std::int64_t startTime,
                           double scale, const wchar_t* pathText, DM::XmlString* metaData) const {
    // The plug-in context points at the program's view settings.
    CSignalTypePlugin* plugin = m_owner->GetCurrentPlugin();
    const PluginContext* context = plugin->GetPluginContext();
    // The setting is read through its pointer at each call, so a change takes effect with the next
    // BeginDrawing. Without a context or without the pointer the view counts as not compact.
    const bool compact =
        context != nullptr && context->compactGraphView != nullptr && *context->compactGraphView;
    return plugin->BeginDrawing(renderer, markerRenderer, area, xOrigin, startTime, scale, compact, pathText,
                                metaData);
}

int Signal::DrawSamples(common::renderer::Renderer* renderer, common::renderer::Renderer* markerRenderer,
                        void* state, int pass, const void* samples, const DM::StampArray& times,
                        int count) const {
    // The line pass reduces long pixel columns from the block's summary.
    const plotting::SampleSummary* summary = pass == 0 ? m_owner->SummarizeHeldBlock(samples, count) : nullptr;
    return m_owner->GetCurrentPlugin()->DrawSummarizedSamples(renderer, markerRenderer, state, pass, samples, times,
                                                              count, summary);
}

bool Signal::DrawSummaryOnly(void* state, std::int64_t time, std::int64_t& blockEnd, std::int64_t& lastSample) const {
    return m_owner->DrawSummaryOnly(state, time, blockEnd, lastSample);
}

void Signal::EndDrawing(void* state) const { m_owner->GetCurrentPlugin()->EndDrawing(state); }

bool Signal::DrawValueLine(common::renderer::Renderer* renderer, const common::renderer::RectI& area,
                           double value, common::renderer::Color color) const {
    return m_owner->GetCurrentPlugin()->DrawValueLine(renderer, area, value, color);
}

void Signal::GetCurveColor(std::uint32_t& color) const {
    // For example, 0x00FF8000 from the owner (blue FF, green 80, red 00) becomes 0x000080FF. The
    // swap also clears the top byte.
    color = SwapRedAndBlue(m_owner->GetCurveColor());
}

int Signal::GetMarkerMode() const { return m_owner->GetCurrentPlugin()->GetMarkerMode(); }

const EnumTypeDefinition* Signal::GetEnumType() const {
    CEnumTypeProperty* enumeration = m_owner->GetEnumProperty();
    return enumeration != nullptr ? enumeration->GetSelectedEntry() : nullptr;
}

int Signal::GetHeight() const { return m_owner->GetHeight(); }
void Signal::SetHeight(int height) const { m_owner->SetHeight(height); }
int Signal::GetMinHeight() const { return m_owner->GetMinHeight(); }
int Signal::GetMaxHeight() const { return m_owner->GetMaxHeight(); }

bool Signal::PixelToValue(common::renderer::RectI area, int pixel, double* value) const {
    return m_owner->PixelToValue(area, pixel, value);
}

// The owner works in whole pixels, so the float never carries a fraction. On failure *pixel keeps
// its old value, and a null pixel merely asks whether the value can be placed.
bool Signal::ValueToPixel(common::renderer::RectI area, double value, float* pixel) const {
    int y = 0;
    const bool ok = m_owner->ValueToPixel(area, value, &y);
    if (ok && pixel != nullptr)
        *pixel = static_cast<float>(y);
    return ok;
}

DM::XmlString* Signal::ReadMetaData() const { return m_owner->ReadMetaData(); }
CSignalAxis& Signal::GetAxis() const { return m_owner->GetAxis(); }
bool Signal::IsAxisVisible() const { return m_owner->GetAxis().IsAxisVisible(); }

bool Signal::IsBackground() const { return m_owner->IsBackgroundFlag(); }
void Signal::SetBackground(bool background) const { m_owner->SetBackgroundFlag(background); }
bool Signal::IsSelected() const { return m_owner->IsSelectedFlag(); }

bool Signal::SetSelected(bool selected) const {
    // Compared before the setter runs, because afterwards the old state is gone. The setter is
    // called even when nothing changes.
    const bool changed = m_owner->IsSelectedFlag() != selected;
    m_owner->SetSelectedFlag(selected);
    return changed;
}

bool Signal::IsVisible() const { return m_owner->TestCheckState(kVisibleInGraph); }
void Signal::SetVisible(bool visible) const { m_owner->SetCheckStateBits(visible, kVisibleInGraph); }
std::int32_t Signal::GetStackIndex() const { return m_owner->GetStackIndexValue(); }
void Signal::SetStackIndex(std::int32_t index) const { m_owner->SetStackIndexValue(index); }

bool Signal::IsBoolType() const { return m_owner->IsBoolType(); }
bool Signal::IsFloatType() const { return m_owner->IsFloatType(); }
bool Signal::IsNumericType() const { return m_owner->IsNumericType(); }
bool Signal::IsUrlType() const { return m_owner->IsUrlType(); }
bool Signal::IsVideo() const { return m_owner->IsVideo(); }
bool Signal::IsLinked() const { return m_owner->IsLinked(); }
bool Signal::IsFillEnabled() const { return m_owner->IsFillEnabled(); }

std::int32_t* Signal::GetFileState() const { return m_owner->GetFileState(); }
bool Signal::RetryLinkedFile() const { return m_owner->RetryLinkedFile(); }
void Signal::CheckLinkedFile() const { m_owner->CheckLinkedFile(0); }

// If the lock call throws, the object was never completed and its destructor does not run. The
// signal is kept as a plain pointer and must outlive the lock.
SignalDataLock::SignalDataLock(Signal* signal, std::int64_t& time, std::int64_t& endTime, const void*& data,
                               const std::int64_t*& times, std::int64_t& firstIndex)
    : m_signal(signal) {
    m_count = signal->GetGuiSignal()->LockSamples(time, endTime, data, times, firstIndex);
}

// The type of the times argument picks this constructor. Both kinds of lock end in the same
// UnlockSamples call.
SignalDataLock::SignalDataLock(Signal* signal, std::int64_t& time, std::int64_t& endTime, const void*& data,
                               DM::StampArray& times, std::int64_t& firstIndex)
    : m_signal(signal) {
    m_count = signal->GetGuiSignal()->LockBlock(time, endTime, data, times, firstIndex);
}

void SignalDataLock::Release() {
    // A count of 0 stands both for a lock that got nothing and for one already released. This
    // makes repeated calls harmless, including the destructor's after an early Release, and keeps
    // each unlock paired with one successful lock.
    if (m_count == 0)
        return;
    m_signal->GetGuiSignal()->UnlockSamples();
    m_count = 0;
}

void SignalDataLock::Delete(SignalDataLock* lock) {
    if (lock == nullptr)
        return;
    // The destructor calls Release again, but finds the count at 0 and does nothing.
    lock->Release();
    delete lock;
}

}  // namespace doc
