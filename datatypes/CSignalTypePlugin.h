// CSignalTypePlugin is the base of every data-type plug-in: it shows one
// signal's samples of one data type, and owns that signal's display
// properties as a property tree.
//
// The tree is a member that GetPropertyTree hands out, not a base class. A
// plug-in is not a kind of tree: the signal links its own groups into the tree
// of whichever plug-in it shows, and the Properties tool box intersects trees;
// both need only the tree. Derived plug-ins fill it through GetPropertyTree
// in their constructors. It is destroyed after every derived plug-in's members,
// and groups that others linked into it without auto-delete are left alone.
//
// The class is concrete: a bare CSignalTypePlugin serves every data type that
// no plug-in knows. It draws its box as a hatch of light-blue diagonals, has
// empty texts, NaN values and no properties. The order of the virtual
// operations below is part of the interface and never changes.
//
// Drawing, as a render task runs it:
//   1. state = BeginDrawing(...) once per curve (may draw at once; null is a
//      valid state);
//   2. r = DrawSamples(..., state, pass, block) for the block that holds the
//      current time: 1 go on at the block's end time (times[count]), 2 this
//      pass is done (start again at the start time with pass + 1), 3 the curve
//      is done, 0 nothing drawn yet (call again later with the same block);
//   3. EndDrawing(state) when the task ends, also for a null state or an
//      unfinished curve.
// GetMarkerMode gives the number of passes (0, 1 or 2). BeginDrawing,
// DrawSamples and EndDrawing (and what they call, such as ValueToPixel) run
// on render worker threads while the user-interface thread may read
// properties, values and texts; the plug-in takes no lock. A drawing state
// belongs to the one task that made it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "controls/CPropertyTree.h"
#include "datatypes/NumericCompareFuncs.h"
#include "foundation/renderer/Color.h"
#include "foundation/renderer/RendererTypes.h"
#include "platform/mfc/afx.h"
#include "storage/trace/StampArray.h"

class CBooleanProperty;
class CEnumTypeProperty;
class CFloatProperty;
class CIntProperty;
class CProperty;
class IOrvalenDocument;
struct PluginContext;

namespace DM {
class XmlString;
}

namespace common::renderer {
class Renderer;
}

namespace plotting {
class SampleSummary;
}

class CSignalTypePlugin {
public:
    // The byte lengths and offsets of the samples of one block, for data types
    // whose samples vary in length.
    using SampleLayout = std::vector<std::uint32_t>;

    // An empty tree. The context is the document's plug-in context (null in a
    // plug-in made without a document); the plug-in keeps it, never owns it.
    explicit CSignalTypePlugin(PluginContext* context = nullptr) : m_context(context) {}
    // Destroys the tree, and with it the groups and properties it owns.
    virtual ~CSignalTypePlugin() = default;
    CSignalTypePlugin(const CSignalTypePlugin&) = delete;
    CSignalTypePlugin& operator=(const CSignalTypePlugin&) = delete;

    // --- Properties. The pointers are owned by the plug-in; null where the
    // type has no such property.

    // The plug-in's own tree, never null.
    virtual CPropertyTree* GetPropertyTree();
    // "Height": the row height in pixels.
    virtual CIntProperty* GetHeightProperty();
    // Smallest and largest row height in pixels; 50 and 50 in the base.
    virtual int GetMinHeight();
    virtual int GetMaxHeight();
    // The COLORREF that stands for the curve in legends and lists; the
    // system's window text colour in the base.
    virtual COLORREF GetCurveColor();
    // The "Value Range" group and its "Min" and "Max".
    virtual CPropertyGroup* GetValueRangeGroup();
    virtual CFloatProperty* GetMinProperty();
    virtual CFloatProperty* GetMaxProperty();
    // "Automatic Scaling", "Fill", "Autoformat", "Enumeration".
    virtual CBooleanProperty* GetAutoRangeProperty();
    virtual CBooleanProperty* GetFillProperty();
    virtual CBooleanProperty* GetAutoFormatProperty();
    virtual CEnumTypeProperty* GetEnumerationProperty();
    // A further property of the integer types; null in every built-in type.
    virtual CProperty* GetExtraProperty();

    // --- Drawing (see the protocol above).

    // Prepares one curve in area. A sample at time t (ns) lies at
    // x = (t - startTime) * scale + xOrigin; scale is in pixels per ns.
    // compact is the view setting "CompactGraphView"; pathText and metaData
    // (the document's path and a reader of the signal's stored drawing data,
    // either may be null) serve only types that draw from other files. The
    // base hatches area on the curve renderer and returns null.
    virtual void* BeginDrawing(common::renderer::Renderer* renderer,
                               common::renderer::Renderer* markerRenderer,
                               const common::renderer::RectI& area, double xOrigin, std::int64_t startTime,
                               double scale, bool compact, const wchar_t* pathText, DM::XmlString* metaData);
    // Draws count samples; times holds count + 1 stamps in ns (bit 62 marks a
    // gap: the curve ends there), the last one the time the block ends. count
    // may be 0 when nothing could be locked. Returns 0, 1, 2 or 3 (see above);
    // the base ends the curve at once (3).
    virtual int DrawSamples(common::renderer::Renderer* renderer, common::renderer::Renderer* markerRenderer,
                            void* state, int pass, const void* samples, const std::int64_t* times, int count);
    // Frees a state made by BeginDrawing; accepts null.
    virtual void EndDrawing(void* state);
    // Passes that DrawSamples runs through: 0 none, 1 one, 2 lines then markers.
    virtual int GetMarkerMode();

    // --- Values and pixels.

    // The pixel row of a value inside area; false when the type has no value
    // axis (the base).
    virtual bool ValueToPixel(const common::renderer::RectI& area, double value, int* y);
    virtual bool PixelToValue(const common::renderer::RectI& area, int y, double* value);
    // Shades the one-pixel row of value across area with a 25 % tint of color
    // (0x00RRGGBB); false and nothing drawn when ValueToPixel fails. The graph
    // draws the cursors' value lines with it.
    virtual bool DrawValueLine(common::renderer::Renderer* renderer, const common::renderer::RectI& area,
                               double value, common::renderer::Color color);
    // The text of sample index of the block. sizes and offsets describe the
    // block's samples for types of varying length and are null otherwise; the
    // two flags are display options of the text types. Empty in the base.
    virtual CString FormatValue(const void* samples, int index, bool showControlCharacters,
                                bool escapeCharacters, const SampleLayout* sizes,
                                const SampleLayout* offsets);
    // The value as displayed (enumeration scaling applied); NaN in the base.
    virtual double GetDisplayValue(const void* samples, int index);
    // The raw sample's value (conversion applied, no enumeration); NaN in the base.
    virtual double GetValue(const void* samples, int index);
    // Whether samples have numeric values (value range, search, automatic range).
    virtual bool IsNumeric();

    // --- Properties' consistency, comparison, settings.

    // Brings limits, read-only flags and dependent values up to date.
    virtual void UpdateProperties();
    // The predicate for an operator (CompareOperator) and an operand kind
    // (CompareOperandKind), or null; cast it to the kind's signature.
    virtual UntypedCompareFunction GetCompareFunction(unsigned compareOperator, int operandKind);
    // Write and read the display properties as child elements of the
    // element the signal opened for the plug-in.
    virtual void SaveSettings(DM::XmlString& writer);
    virtual void LoadSettings(DM::XmlString& reader);
    // Whether the middle one of three samples is an event, and its time (ns).
    virtual bool GetEventTime(double previousValue, std::int64_t previousTime, double value,
                              std::int64_t time, double nextValue, std::int64_t nextTime,
                              std::int64_t* eventTime);
    // The value range found in the data, and back to the type's default.
    virtual void SetAutoRange(double min, double max);
    virtual void ResetAutoRange();
    // Applies the automatic colour, line style and marker style of the index;
    // an index of -1 is first allocated through the document.
    virtual void ApplyAutoFormat(int* autoFormatIndex, IOrvalenDocument* document);
    // Keeps its place in the operation order; does nothing, and nothing calls it.
    virtual void ReservedHook();
    // Files that belong to the signal, resolved against the trace file's path.
    virtual std::vector<CString> GetLinkedFiles(const wchar_t* tracePath, DM::XmlString* metaData);
    // A min/max summary of count samples with their stamps (only the gap
    // flags are read), which the document keeps with the block for drawing it
    // again; null where the type draws nothing from one (the base) or the
    // block is too small to gain.
    virtual std::shared_ptr<const plotting::SampleSummary> SummarizeSamples(const void* samples,
                                                                            const DM::StampArray& times, int count);
    // The range of the values of the block a summary of this plug-in's was
    // made of, the values of gap samples and those that are not finite left
    // out, as GetValue gives them; false where the summary does not tell it
    // (the base: none does).
    virtual bool GetSummaryValueRange(const plotting::SampleSummary& summary, double& min, double& max);
    // The line pass (pass 0) of a drawing given one block by its summary
    // alone, made by this plug-in of the whole block (count samples, stamps
    // first to last, the block ending at end, all as the drawing's times):
    // true when the drawing took the block that way (its picture is the one
    // DrawSamples would give), false when it wants the samples (the base:
    // always).
    virtual bool DrawSummaryOnly(void* state, const plotting::SampleSummary& summary, std::int64_t first,
                                 std::int64_t last, std::int64_t end);
    // DrawSamples over the stamps where they lie in the block (times[count]
    // the time the block ends), with the summary SummarizeSamples made of the
    // same block (null: none); the picture is the same with or without it.
    // The base copies the count + 1 stamps into an array and calls
    // DrawSamples.
    virtual int DrawSummarizedSamples(common::renderer::Renderer* renderer,
                                      common::renderer::Renderer* markerRenderer, void* state, int pass,
                                      const void* samples, const DM::StampArray& times, int count,
                                      const plotting::SampleSummary* summary);

    // The document's plug-in context this plug-in was made with, or null.
    PluginContext* GetPluginContext() const { return m_context; }

private:
    CPropertyTree m_propertyTree;
    PluginContext* m_context;
};
