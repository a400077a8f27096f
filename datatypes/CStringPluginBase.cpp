/*
 * Draws character and text signals as a row of boxes, one per run of samples with equal stored
 * bytes, and keeps the display properties behind them. BeginDrawing fixes the fill colour and the
 * option from the published snapshot in a state object, both draw calls end in Draw, which decodes
 * the block's layout if needed and hands string_row callbacks for text and equality, and
 * EndDrawing frees the state. Code that changes the fill colour or the option must call Publish
 * afterwards, or new drawings keep using the old values.
 */
#include "datatypes/CStringPluginBase.h"

#include <cstring>
#include <memory>

#include "controls/CBooleanProperty.h"
#include "controls/CColorProperty.h"
#include "controls/CIntProperty.h"
#include "datatypes/AutoFormatFlags.h"
#include "datatypes/IOrvalenDocument.h"
#include "datatypes/PluginContext.h"
#include "datatypes/PluginPropertyText.h"
#include "datatypes/StringRowDrawing.h"
#include "datatypes/TextChangeSummary.h"
#include "foundation/XmlString.h"
#include "foundation/renderer/GraphEx.h"
#include "resources/resource.h"
#include "storage/trace/DecodeVaryingSampleSizes.h"

namespace plugins {

namespace {

constexpr COLORREF kInitialFill = RGB(0xF0, 0xF0, 0xF0);
// Both defaults lie within kMinHeight to kMaxHeight (20 to 50), so the clamp in UpdateProperties
// leaves them alone; the compact one sits exactly on the lower limit.
constexpr int kHeight = 32, kCompactHeight = 20;
constexpr COLORREF kWhite = RGB(255, 255, 255);

// The view settings the context points at; the defaults without them.
AutoFormatFlags AutoFormatOf(const PluginContext* context) {
    return context != nullptr && context->autoFormatFlags != nullptr ? *context->autoFormatFlags : AutoFormatFlags();
}

bool CompactOf(const PluginContext* context) {
    return context != nullptr && context->compactGraphView != nullptr && *context->compactGraphView;
}

// The state with the sample layout of the block being drawn.
struct TextRowState {
    std::unique_ptr<CStringDrawingState> row;
    // Draw fills both layouts for each block of varying-length samples, and its callbacks refer to
    // them while that block is drawn. Samples of one size leave them untouched.
    CSignalTypePlugin::SampleLayout sizes;
    CSignalTypePlugin::SampleLayout offsets;
    bool option = false;
};

// Whether samples i and j are stored alike: elementSize bytes each, or of
// varying length as sizes and offsets give them.
bool SameBytes(const void* samples, std::size_t elementSize, const CSignalTypePlugin::SampleLayout* sizes,
               const CSignalTypePlugin::SampleLayout* offsets, int i, int j) {
    const auto* bytes = static_cast<const std::uint8_t*>(samples);
    // With elementSize 2, samples 3 and 5 are bytes 6 to 7 and 10 to 11. The layouts are not read
    // on this path and may be null.
    if (elementSize != 0)
        return std::memcmp(bytes + elementSize * static_cast<std::size_t>(i),
                           bytes + elementSize * static_cast<std::size_t>(j), elementSize) == 0;
    // Sizes are compared first, so memcmp runs over a length both samples have and never past the
    // shorter one. Two empty texts count as alike.
    const std::uint32_t size = (*sizes)[static_cast<std::size_t>(i)];
    return size == (*sizes)[static_cast<std::size_t>(j)] &&
           std::memcmp(bytes + (*offsets)[static_cast<std::size_t>(i)], bytes + (*offsets)[static_cast<std::size_t>(j)],
                       size) == 0;
}

}  // namespace

// An elementSize of 0 marks samples of varying length, whose bytes can only be found through a
// decoded layout. The property pointers kept here do not own: the group does, and it moves into
// the property tree at the end.
CTextRowPlugin::CTextRowPlugin(PluginContext* context, std::size_t elementSize, const Option& option)
    : CSignalTypePlugin(context),
      m_elementSize(elementSize),
      m_varying(elementSize == 0),
      m_optionElement(option.element) {
    auto group = std::make_unique<CPropertyGroup>(LoadText(IDS_GROUP_DISPLAY));
    m_autoFormat = AddOwnedProperty(*group, MakePluginProperty<CBooleanProperty>(
                                                IDS_PROP_AUTOFORMAT, IDS_PROP_AUTOFORMAT_DESC,
                                                AutoFormatOf(context).IsEnabled(), false));
    m_fillColor = AddOwnedProperty(*group, MakePluginProperty<CColorProperty>(
                                               IDS_PROP_FILL_COLOR, IDS_PROP_FILL_COLOR_DESC, kInitialFill, false));
    m_height = AddOwnedProperty(*group, MakePluginProperty<CIntProperty>(
                                            IDS_PROP_HEIGHT, IDS_PROP_HEIGHT_DESC,
                                            CompactOf(context) ? kCompactHeight : kHeight, false));
    // Without a name id m_option stays null, so the methods that read or set its value test for
    // null first.
    if (option.nameId != 0)
        m_option = AddOwnedProperty(*group, MakePluginProperty<CBooleanProperty>(
                                                option.nameId, option.descriptionId, option.initial, false));
    m_displayGroup = AddOwnedGroup(*GetPropertyTree(), std::move(group));
    // Comes last because it reads m_fillColor and m_option; from here on a drawing finds the
    // initial values.
    Publish();
}

// Colour and option go out together as one value, so a drawing gets a matching pair. A type
// without an option publishes false.
void CTextRowPlugin::Publish() {
    m_published.Publish({m_fillColor->GetColor(), m_option != nullptr && m_option->GetValue()});
}

void* CTextRowPlugin::BeginDrawing(common::renderer::Renderer* renderer, common::renderer::Renderer*,
                                   const common::renderer::RectI& area, double xOrigin, std::int64_t startTime,
                                   double scale, bool, const wchar_t*, DM::XmlString*) {
    // Holding the shared pointer keeps this snapshot alive for the whole call, even if another is
    // published meanwhile.
    const std::shared_ptr<const Published> published = m_published.Get();
    auto state = std::make_unique<TextRowState>();
    state->row = string_row::Begin(renderer, area, xOrigin, startTime, scale,
                                   common::renderer::Color::FromColorRef(published->fill));
    // Copied once, so all blocks of one drawing show their texts in the same form although the
    // property may change between them.
    state->option = published->option;
    // Ownership passes to the caller as an untyped pointer. It must come back through EndDrawing,
    // which casts it to the same type and deletes it.
    return state.release();
}

int CTextRowPlugin::DrawSamples(common::renderer::Renderer* renderer, common::renderer::Renderer*, void* state,
                                int, const void* samples, const std::int64_t* times, int count) {
    return Draw(renderer, state, samples, times, count, nullptr);
}

int CTextRowPlugin::DrawSummarizedSamples(common::renderer::Renderer* renderer, common::renderer::Renderer*,
                                          void* state, int, const void* samples, const DM::StampArray& times,
                                          int count, const plotting::SampleSummary* summary) {
    return Draw(renderer, state, samples, times, count, summary);
}

// One body for both kinds of time stamps: the plain array of DrawSamples and the DM::StampArray of
// DrawSummarizedSamples.
template <class Stamps>
int CTextRowPlugin::Draw(common::renderer::Renderer* renderer, void* state, const void* samples, const Stamps& times,
                         int count, const plotting::SampleSummary* summary) {
    auto* drawing = static_cast<TextRowState*>(state);
    // Also keeps a negative count from reaching the unsigned cast below.
    if (drawing == nullptr || count <= 0)
        return 3;
    const SampleLayout* sizes = nullptr;
    const SampleLayout* offsets = nullptr;
    if (m_varying) {
        if (DecodeVaryingSampleSizes(static_cast<const std::uint8_t*>(samples), static_cast<std::uint32_t>(count),
                                     drawing->sizes, drawing->offsets) != DM::StorageResult::Ok)
            return 3;
        sizes = &drawing->sizes;
        offsets = &drawing->offsets;
    }
    // The callbacks capture by reference, so they are valid only during this call. Equality works
    // on stored bytes and needs no text to be built. The cast gives null both without a summary
    // and for one of another type.
    return string_row::DrawSamples(
        renderer, *drawing->row, times, count,
        [&](int i) { return SampleText(samples, i, true, true, sizes, offsets, drawing->option); },
        [&](int i, int j) { return SameBytes(samples, m_elementSize, sizes, offsets, i, j); },
        dynamic_cast<const plotting::TextChangeSummary*>(summary));
}

std::shared_ptr<const plotting::SampleSummary> CTextRowPlugin::SummarizeSamples(const void* samples,
                                                                                const DM::StampArray& times,
                                                                                int count) {
    // The sign is tested first because a count of -1 would become 4294967295 as unsigned and pass
    // the minimum.
    if (count < 0 || static_cast<std::uint32_t>(count) < plotting::TextChangeSummary::kMinCount)
        return nullptr;
    SampleLayout sizes;
    SampleLayout offsets;
    // Samples of one size skip the decoding; the layouts passed on below are then ignored by
    // SameBytes.
    if (m_varying && DecodeVaryingSampleSizes(static_cast<const std::uint8_t*>(samples),
                                              static_cast<std::uint32_t>(count), sizes,
                                              offsets) != DM::StorageResult::Ok)
        return nullptr;
    // The callback compares sample i with the one before it, so i has to start at 1.
    return std::make_shared<const plotting::TextChangeSummary>(times, static_cast<std::uint32_t>(count),
                                                               [&](std::uint32_t i) {
                                                                   return SameBytes(samples, m_elementSize, &sizes,
                                                                                    &offsets, static_cast<int>(i),
                                                                                    static_cast<int>(i) - 1);
                                                                   });
}

void CTextRowPlugin::EndDrawing(void* state) { delete static_cast<TextRowState*>(state); }

CString CTextRowPlugin::FormatValue(const void* samples, int index, bool showControlCharacters,
                                    bool escapeCharacters, const SampleLayout* sizes, const SampleLayout* offsets) {
    // For varying lengths the index is checked against both layouts before either is used, and a
    // failed check gives an empty text. Samples of one size need no layout and skip the test.
    if (m_varying && (sizes == nullptr || offsets == nullptr || index < 0 ||
                      static_cast<std::size_t>(index) >= sizes->size() ||
                      static_cast<std::size_t>(index) >= offsets->size()))
        return CString();
    return SampleText(samples, index, showControlCharacters, escapeCharacters, sizes, offsets,
                      m_option != nullptr && m_option->GetValue());
}

CString CTextRowPlugin::SampleText(const void*, int, bool, bool, const SampleLayout*, const SampleLayout*,
                                   bool) const {
    return CString();
}

// The order matters: auto-format is forced off before its value decides whether the fill colour is
// locked. With auto-format disabled in the view settings, its property is off and read-only while
// the colour stays editable.
void CTextRowPlugin::UpdateProperties() {
    m_height->Clamp(kMinHeight, kMaxHeight);
    const AutoFormatFlags flags = AutoFormatOf(GetPluginContext());
    m_autoFormat->SetReadOnly(!flags.IsEnabled());
    if (!flags.IsEnabled())
        m_autoFormat->SetValue(false);
    m_fillColor->SetReadOnly(m_autoFormat->GetValue() && flags.AppliesColor());
    Publish();
}

void CTextRowPlugin::SaveSettings(DM::XmlString& writer) {
    writer.WriteInt64Element("AutoFormat", m_autoFormat->GetValue() ? 1 : 0);
    // The colour is stored as one plain number: the initial fill 0xF0F0F0 is written as 15790320,
    // and LoadSettings casts it back.
    writer.WriteInt64Element("Color", static_cast<std::uint32_t>(m_fillColor->GetColor()));
    writer.WriteInt64Element("Height", m_height->GetValue());
    if (m_option != nullptr && m_optionElement != nullptr)
        writer.WriteInt64Element(m_optionElement, m_option->GetValue() ? 1 : 0);
}

void CTextRowPlugin::LoadSettings(DM::XmlString& reader) {
    std::int64_t number = 0;
    // A missing or unreadable element turns auto-format off, whereas colour, height and option
    // below keep their current values in that case.
    m_autoFormat->SetValue(reader.FindElement("AutoFormat", false, true) && reader.ReadInt64(number) &&
                           number != 0);
    if (reader.FindElement("Color", false, true) && reader.ReadInt64(number))
        m_fillColor->SetColor(static_cast<COLORREF>(number));
    if (reader.FindElement("Height", false, true) && reader.ReadInt64(number))
        m_height->SetValue(number);
    // Clamps the height just read and drops a loaded auto-format that the view settings do not
    // permit.
    UpdateProperties();
    if (m_option != nullptr && m_optionElement != nullptr && reader.FindElement(m_optionElement, false, true) &&
        reader.ReadInt64(number))
        m_option->SetValue(number != 0);
    // UpdateProperties published before the option was read, so the snapshot is renewed here with
    // its loaded value.
    Publish();
}

bool CTextRowPlugin::GetEventTime(double previousValue, std::int64_t, double value, std::int64_t time, double,
                                  std::int64_t, std::int64_t* eventTime) {
    // NaN is unequal even to itself, so with texts of varying length, whose display value is NaN,
    // each sample counts as an event. On false, eventTime is left unwritten.
    if (value == previousValue)
        return false;
    *eventTime = time;
    return true;
}

void CTextRowPlugin::ApplyAutoFormat(int* autoFormatIndex, IOrvalenDocument* document) {
    if (!m_autoFormat->GetValue())
        return;
    // Without a document (none is active) the index stays -1, which formats
    // as index 0.
    if (*autoFormatIndex == -1 && document != nullptr)
        *autoFormatIndex = document->AllocateCscIndex();
    // A newly allocated index has already been handed back through autoFormatIndex, even when the
    // settings leave the colour alone.
    if (AutoFormatOf(GetPluginContext()).AppliesColor())
        m_fillColor->SetColor(GraphEx_BlendColor(AutoFormatFlags::GetColor(*autoFormatIndex).ToColorRef(), kWhite, 1));
    Publish();
}

}  // namespace plugins
