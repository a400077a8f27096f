// SampleBarPanel is the sample bar: text columns right of the curves that
// show, in each signal row, the signal's label, its values at the cursors "R"
// and "B", its last value and its unit, as far as the view settings switch
// these columns on. Without any column it shows a hint where to switch them
// on. It has no mouse or key handling of its own.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/TraceTime.h"
#include "foundation/renderer/Color.h"
#include "foundation/renderer/Font.h"
#include "views/layout/Panel.h"

namespace doc {
class Signal;
}

namespace vis::graph {

class GraphContext;

using layout::PointI;
using layout::RectI;

class SampleBarPanel : public layout::Panel {
public:
    SampleBarPanel(GraphContext* context, int priority);
    ~SampleBarPanel() override;

    // Bound to the double click on the grip before the bar: makes every
    // column as wide as the widest text plus 8 pixels.
    void FitWidth(PointI point, int flags);
    // The width before the user chose one: as FitWidth, with the value
    // columns also as wide as the signals' first and last values
    // (GraphContext::FitSampleBarToTexts).
    void FitDefaultWidth();
    void Paint(common::renderer::Renderer& renderer, const RectI& update) override;

private:
    // Implementation details follow.
    enum class ColumnKind { kLabel, kValue, kUnit };
    struct Column {
        ColumnKind kind;
        std::int64_t time;  // for values: the cursor's time or kLastValue
        bool missing;       // for values at a cursor that does not exist
        common::renderer::Color background;
        common::renderer::Color text;
    };
    struct Text {
        std::wstring text;
        bool rightAligned = false;
        bool marked = false;
    };
    static constexpr std::int64_t kLastValue = DM::kMaxTime;

    void PaintHint(common::renderer::Renderer& renderer);
    void PaintColumn(common::renderer::Renderer& renderer, const Column& column, double left, double right);
    Text TextOf(const Column& column, const doc::Signal& signal, common::renderer::Renderer& renderer,
                common::renderer::Font* font, int width) const;
    common::renderer::Color TextColor(const Column& column, const doc::Signal& signal) const;

    GraphContext* m_context;  // not owned
    bool m_measure = false;   // the next paint measures the widest text
    bool m_measureDefault = false;  // ... with the values of both ends of the data
    int m_widest = 0;         // of the measuring paint: text width + 8
};

}  // namespace vis::graph
