#include "views/graph/RenderTask.h"

#include <algorithm>
#include <cmath>

#include "document/Signal.h"
#include "foundation/TraceTime.h"
#include "foundation/XmlString.h"
#include "foundation/renderer/Renderer.h"
#include "storage/common/BlockReadIntent.h"

namespace vis::graph {

namespace {
// DrawSamples' answers.
constexpr int kNextBlock = 1;
constexpr int kNextPass = 2;
constexpr int kCurveDone = 3;
}  // namespace

void ChangedColumns::Widen(int from, int to) {
    if (from >= to)
        return;
    std::uint64_t range = m_range.load();
    for (;;) {
        const int oldFrom = static_cast<int>(range >> 32);
        const int oldTo = static_cast<int>(range & 0xFFFFFFFFu);
        const auto newFrom = static_cast<std::uint32_t>(std::min(oldFrom, from));
        const auto newTo = static_cast<std::uint32_t>(std::max(oldTo, to));
        if (m_range.compare_exchange_weak(range, (std::uint64_t{newFrom} << 32) | newTo))
            return;
    }
}

std::pair<int, int> ChangedColumns::Take() {
    const std::uint64_t range = m_range.exchange(kNone);
    return {static_cast<int>(range >> 32), static_cast<int>(range & 0xFFFFFFFFu)};
}

RenderTask::RenderTask(RenderTaskOwner* panel, common::renderer::Bitmap* bitmap, doc::Signal* signal, int row,
                       const CurvePlacement& placement, const wchar_t* pathText,
                       std::shared_ptr<ChangedColumns> changed)
    : m_panel(panel),
      m_bitmap(bitmap),
      m_signal(signal),
      m_row(row),
      m_startTime(placement.startTime),
      m_currentTime(placement.startTime),
      m_timeOrigin(placement.timeOrigin),
      m_xOrigin(placement.xOrigin),
      m_scale(placement.scale),
      m_pathText(pathText),
      m_reader(signal->ReadMetaData()),
      m_changed(std::move(changed)) {
    // Asked once, here: asking the bitmap its size ends the painter its
    // renderer keeps open on it, and every step would begin a new one.
    const int width = bitmap->GetWidth();
    const int height = bitmap->GetHeight();
    const int from = std::clamp(placement.fromColumn, 0, width);
    const int to = std::clamp(placement.toColumn, from, width);
    m_whole = from == 0 && to == width;
    m_clip = {from, 0, to, height};
    m_area = m_whole ? m_clip
                     : common::renderer::RectI{std::max(0, from - kStripEdge), 0, std::min(width, to + kStripEdge),
                                               height};
    if (m_area.left > 0 && m_scale > 0) {
        // The first step looks a column left of the area's edge, so that the
        // line comes in from the samples before it as in a whole curve.
        const double before = std::clamp(std::floor((m_area.left - 1 - m_xOrigin) / m_scale), -9.2e18, 9.2e18);
        std::int64_t time = 0;
        if (!__builtin_add_overflow(m_timeOrigin, static_cast<std::int64_t>(before), &time))
            m_startTime = std::max(m_startTime, time);
        m_currentTime = m_startTime;
    }
}

RenderTask::~RenderTask() {
    m_signal->EndDrawing(m_plotState);
    RestoreEdges();
}

void RenderTask::KeepEdges() {
    if (m_whole || m_edgesKept)
        return;
    m_edgesKept = m_bitmap->ReadColumns(m_area.left, m_clip.left, m_leftEdge) &&
                  m_bitmap->ReadColumns(m_clip.right, m_area.right, m_rightEdge);
    // The strip is drawn over clear columns, its edges too.
    m_bitmap->ShiftColumns(0, m_area.left, m_area.right);
}

void RenderTask::RestoreEdges() {
    if (!m_edgesKept)
        return;
    m_edgesKept = false;
    m_bitmap->WriteColumns(m_area.left, m_clip.left, m_leftEdge);
    m_bitmap->WriteColumns(m_clip.right, m_area.right, m_rightEdge);
}

int RenderTask::ColumnOf(std::int64_t t) const {
    const double column = std::floor(static_cast<double>(t - m_timeOrigin) * m_scale + m_xOrigin + 0.5);
    return static_cast<int>(std::clamp(column, static_cast<double>(m_area.left), static_cast<double>(m_area.right)));
}

void RenderTask::NoteChange(int result, std::int64_t blockEnd) {
    if (!m_changed)
        return;
    // A pass's first step starts at the left edge (the first one clears the
    // area); otherwise the step drew from the column the previous block left
    // open up to its own end, or to the right edge where the pass ended. A
    // strip's end puts its edges back.
    if (!m_lastSample) {
        m_changed->Widen(m_area.left, m_area.right);
        return;
    }
    const int from = ColumnOf(*m_lastSample) - kStripEdge;
    const int to = result == kNextBlock ? ColumnOf(blockEnd) + kStripEdge + 1 : m_area.right;
    m_changed->Widen(std::max(from, m_area.left), std::min(to, m_area.right));
    if (result == kCurveDone && !m_whole) {
        m_changed->Widen(m_area.left, m_clip.left);
        m_changed->Widen(m_clip.right, m_area.right);
    }
}

bool RenderTask::TakeSummarizedBlocks() {
    // Within the line pass, past its first block.
    if (m_plotState == nullptr || m_pass != 0 || !m_lastSample)
        return false;
    int taken = 0;
    for (std::int64_t end = 0, last = 0;
         taken < kSummarizedBlocksPerStep && m_signal->DrawSummaryOnly(m_plotState, m_currentTime, end, last);
         ++taken) {
        m_currentTime = end;
        m_lastSample = last;
    }
    return taken > 0;
}

int RenderTask::Run() {
    // Blocks that lie within the pixel column being drawn need no samples:
    // their kept summaries are enough, and nothing is locked.
    if (TakeSummarizedBlocks()) {
        if (m_panel->OnChunkRendered())
            m_panel->RequestRepaint();
        return m_signal->IsBackground() ? kAgainFirst : kAgainLast;
    }
    common::renderer::Renderer* renderer = m_bitmap->GetRenderer();

    std::int64_t time = m_currentTime;
    std::int64_t endTime = 0;
    const void* data = nullptr;
    // Read where the block holds them: a block's stamps are not copied.
    DM::StampArray times;
    std::int64_t firstIndex = 0;
    // What a curve reads is what the view shows: a scroll back or a zoom
    // step draws it again, so its blocks stay decoded from their first read.
    DM::BlockReadIntentScope keep(DM::BlockReadIntent::Keep);
    doc::SignalDataLock lock(m_signal, time, endTime, data, times, firstIndex);
    // A block that begins before where this step continues lies behind it:
    // nothing new is ahead, so this step draws no samples.
    if (lock.GetCount() != 0 && time < m_currentTime && m_currentTime != m_startTime)
        lock.Release();
    const int count = static_cast<int>(lock.GetCount());
    if (count == 0) {
        data = nullptr;
        times = DM::StampArray();
    }

    // A strip draws its columns and edges; the data type keeps to its area.
    // Set before BeginDrawing too, which may draw at once: a reused bitmap's
    // renderer keeps the clip of its last drawing.
    if (m_plotState == nullptr)
        KeepEdges();
    renderer->ResetClip();
    if (!m_whole)
        renderer->IntersectClip(m_area);
    if (m_plotState == nullptr)
        m_plotState = m_signal->BeginDrawing(renderer, renderer, m_area, m_xOrigin, m_timeOrigin, m_scale,
                                             m_pathText, m_reader.get());
    const int result = m_signal->DrawSamples(renderer, renderer, m_plotState, m_pass, data, times, count);
    NoteChange(result, endTime);
    if (result == kNextBlock && count != 0) {
        m_currentTime = endTime;
        m_lastSample = DM::StampTime(times[count - 1]);
    } else if (result == kNextPass) {
        m_currentTime = m_startTime;
        ++m_pass;
        m_lastSample.reset();
    }
    // Any other answer (0: the data type is not ready) draws the same block again.

    if (result == kCurveDone) {
        RestoreEdges();
        m_panel->OnCurveFinished();
    }
    const bool hundredth = m_panel->OnChunkRendered();
    if (hundredth || result == kCurveDone)
        m_panel->RequestRepaint();

    if (result == kCurveDone)
        return kFinished;
    // Background signals of a stack finish before the rows queued behind them.
    return m_signal->IsBackground() ? kAgainFirst : kAgainLast;
}

}  // namespace vis::graph
