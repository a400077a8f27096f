#include "views/graph/RenderTask.h"

#include "document/Signal.h"
#include "foundation/XmlString.h"
#include "foundation/renderer/Renderer.h"

namespace vis::graph {

namespace {
// DrawSamples' answers.
constexpr int kNextBlock = 1;
constexpr int kNextPass = 2;
constexpr int kCurveDone = 3;
}  // namespace

RenderTask::RenderTask(RenderTaskOwner* panel, common::renderer::Bitmap* bitmap, doc::Signal* signal, int row,
                       std::int64_t startTime, double scale, const wchar_t* pathText)
    : m_panel(panel),
      m_bitmap(bitmap),
      m_signal(signal),
      m_row(row),
      m_startTime(startTime),
      m_currentTime(startTime),
      m_scale(scale),
      m_pathText(pathText),
      m_reader(signal->ReadMetaData()),
      // Asked once, here: asking the bitmap its size ends the painter its
      // renderer keeps open on it, and every step would begin a new one.
      m_area{0, 0, bitmap->GetWidth(), bitmap->GetHeight()} {}

RenderTask::~RenderTask() { m_signal->EndDrawing(m_plotState); }

int RenderTask::Run() {
    common::renderer::Renderer* renderer = m_bitmap->GetRenderer();

    std::int64_t time = m_currentTime;
    std::int64_t endTime = 0;
    const void* data = nullptr;
    // Read where the block holds them: a block's stamps are not copied.
    DM::StampArray times;
    std::int64_t firstIndex = 0;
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

    if (m_plotState == nullptr)
        m_plotState = m_signal->BeginDrawing(renderer, renderer, m_area, 0.0, m_startTime, m_scale, m_pathText,
                                             m_reader.get());
    renderer->ResetClip();
    const int result = m_signal->DrawSamples(renderer, renderer, m_plotState, m_pass, data, times, count);
    if (result == kNextBlock && count != 0) {
        m_currentTime = endTime;
    } else if (result == kNextPass) {
        m_currentTime = m_startTime;
        ++m_pass;
    }
    // Any other answer (0: the data type is not ready) draws the same block again.

    const bool hundredth = m_panel->OnChunkRendered();
    if (hundredth || result == kCurveDone)
        m_panel->RequestRepaint();

    if (result == kCurveDone)
        return kFinished;
    // Background signals of a stack finish before the rows queued behind them.
    return m_signal->IsBackground() ? kAgainFirst : kAgainLast;
}

}  // namespace vis::graph
