/*
 * Gives the plug-in operations their neutral answers: a hatched box of fixed height, null
 * properties, empty text, NaN values and refusals. Drawing is finished in BeginDrawing, so the
 * later steps have no state to use or free. Two operations do real work on behalf of derived
 * classes by calling virtual ones: DrawValueLine builds on ValueToPixel, and DrawSummarizedSamples
 * on DrawSamples. A type that overrides just the inner operation therefore gets the outer one as
 * well.
 */
#include "datatypes/CSignalTypePlugin.h"

#include <limits>

#include "datatypes/CHatchFilter.h"
#include "foundation/renderer/Renderer.h"
#include "foundation/renderer/ShadeFilters.h"

namespace {

// The base's fixed row height in pixels.
constexpr int kBareRowHeight = 50;
// The outside colour the data types hand to pixel filters.
constexpr common::renderer::Color kFilterOutside(0);

double NotANumber() { return std::numeric_limits<double>::quiet_NaN(); }

}  // namespace

std::uint32_t CHatchFilter::FilterPixel(const std::uint32_t*, int x, int y) {
    // Pixels with an equal sum of x and y share a colour, which makes the lines diagonal: (3, 5)
    // and (4, 4) both have the sum 8. A new line starts every kSpacing pixels along a row or
    // column.
    return (x + y) % kSpacing == 0 ? kLineColor : kBackgroundColor;
}

// Points to a member, so the tree lives exactly as long as the plug-in and must not be deleted by
// the caller.
CPropertyTree* CSignalTypePlugin::GetPropertyTree() { return &m_propertyTree; }
CIntProperty* CSignalTypePlugin::GetHeightProperty() { return nullptr; }
int CSignalTypePlugin::GetMinHeight() { return kBareRowHeight; }
int CSignalTypePlugin::GetMaxHeight() { return kBareRowHeight; }
// Asked of the system on each call, so a changed colour scheme shows without any stored colour to
// refresh.
COLORREF CSignalTypePlugin::GetCurveColor() { return GetSysColor(COLOR_WINDOWTEXT); }
CPropertyGroup* CSignalTypePlugin::GetValueRangeGroup() { return nullptr; }
CFloatProperty* CSignalTypePlugin::GetMinProperty() { return nullptr; }
CFloatProperty* CSignalTypePlugin::GetMaxProperty() { return nullptr; }
CBooleanProperty* CSignalTypePlugin::GetAutoRangeProperty() { return nullptr; }
CBooleanProperty* CSignalTypePlugin::GetFillProperty() { return nullptr; }
CBooleanProperty* CSignalTypePlugin::GetAutoFormatProperty() { return nullptr; }
CEnumTypeProperty* CSignalTypePlugin::GetEnumerationProperty() { return nullptr; }
CProperty* CSignalTypePlugin::GetExtraProperty() { return nullptr; }

void* CSignalTypePlugin::BeginDrawing(common::renderer::Renderer* renderer, common::renderer::Renderer*,
                                      const common::renderer::RectI& area, double, std::int64_t, double, bool,
                                      const wchar_t*, DM::XmlString*) {
    // The filter is a local object, so this relies on ApplyFilter being done with it on return.
    CHatchFilter hatch;
    renderer->ApplyFilter(area, &hatch, kFilterOutside);
    return nullptr;
}

int CSignalTypePlugin::DrawSamples(common::renderer::Renderer*, common::renderer::Renderer*, void*, int,
                                   const void*, const std::int64_t*, int) {
    return 3;  // the hatch is the whole curve
}

void CSignalTypePlugin::EndDrawing(void*) {}
int CSignalTypePlugin::GetMarkerMode() { return 0; }
// A refusal leaves the output untouched here and in PixelToValue; callers must check the result
// before using the number.
bool CSignalTypePlugin::ValueToPixel(const common::renderer::RectI&, double, int*) { return false; }
bool CSignalTypePlugin::PixelToValue(const common::renderer::RectI&, int, double*) { return false; }

bool CSignalTypePlugin::DrawValueLine(common::renderer::Renderer* renderer,
                                      const common::renderer::RectI& area, double value,
                                      common::renderer::Color color) {
    int y = 0;
    if (!ValueToPixel(area, value, &y))
        return false;
    common::renderer::Shade25Filter shade(color);
    // The rectangle is one row high because its bottom edge is exclusive: for y = 120 it runs from
    // 120 to 121.
    renderer->ApplyFilter(common::renderer::RectI{area.left, y, area.right, y + 1}, &shade, kFilterOutside);
    return true;
}

CString CSignalTypePlugin::FormatValue(const void*, int, bool, bool, const SampleLayout*,
                                       const SampleLayout*) {
    return CString();
}

// NaN compares unequal even to itself, so a caller has to test for it with isnan and not with ==.
double CSignalTypePlugin::GetDisplayValue(const void*, int) { return NotANumber(); }
double CSignalTypePlugin::GetValue(const void*, int) { return NotANumber(); }
bool CSignalTypePlugin::IsNumeric() { return false; }
void CSignalTypePlugin::UpdateProperties() {}
UntypedCompareFunction CSignalTypePlugin::GetCompareFunction(unsigned, int) { return nullptr; }
void CSignalTypePlugin::SaveSettings(DM::XmlString&) {}
void CSignalTypePlugin::LoadSettings(DM::XmlString&) {}

bool CSignalTypePlugin::GetEventTime(double, std::int64_t, double, std::int64_t, double, std::int64_t,
                                     std::int64_t*) {
    // The event time is not written, so it has no meaning after false.
    return false;
}

void CSignalTypePlugin::SetAutoRange(double, double) {}
void CSignalTypePlugin::ResetAutoRange() {}
void CSignalTypePlugin::ApplyAutoFormat(int*, IOrvalenDocument*) {}
void CSignalTypePlugin::ReservedHook() {}

std::vector<CString> CSignalTypePlugin::GetLinkedFiles(const wchar_t*, DM::XmlString*) { return {}; }

// A type may override this alone and still draw correctly: the refusal in DrawSummaryOnly asks for
// the samples, and DrawSummarizedSamples below ignores the summary.
std::shared_ptr<const plotting::SampleSummary> CSignalTypePlugin::SummarizeSamples(const void*,
                                                                                    const DM::StampArray&, int) {
    return nullptr;
}

bool CSignalTypePlugin::GetSummaryValueRange(const plotting::SampleSummary&, double&, double&) { return false; }

bool CSignalTypePlugin::DrawSummaryOnly(void*, const plotting::SampleSummary&, std::int64_t, std::int64_t,
                                        std::int64_t) {
    return false;
}

int CSignalTypePlugin::DrawSummarizedSamples(common::renderer::Renderer* renderer,
                                             common::renderer::Renderer* markerRenderer, void* state, int pass,
                                             const void* samples, const DM::StampArray& times, int count,
                                             const plotting::SampleSummary*) {
    // With no samples no stamps are copied and DrawSamples receives null for times, so an override
    // must not read even times[0] when count is 0.
    if (count <= 0)
        return DrawSamples(renderer, markerRenderer, state, pass, samples, nullptr, count);
    // One stamp more than there are samples: 3 samples need 4 stamps, and times[3] is where the
    // block ends. The cast comes before the addition, which keeps the sum out of int range limits.
    std::vector<std::int64_t> stamps(static_cast<std::size_t>(count) + 1);
    for (std::size_t i = 0; i < stamps.size(); ++i)
        stamps[i] = times[i];
    // The call is virtual and reaches the derived type's drawing. The copied stamps are freed on
    // return, so DrawSamples must not keep their address in the drawing state for a later block.
    return DrawSamples(renderer, markerRenderer, state, pass, samples, stamps.data(), count);
}
