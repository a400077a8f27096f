#include "datatypes/CVideoGraph.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>

#include "foundation/StringTable.h"
#include "foundation/TimeUnits.h"
#include "foundation/TraceTime.h"
#include "foundation/renderer/Renderer.h"
#include "resources/resource.h"

namespace {

using common::renderer::Brush;
using common::renderer::Color;
using common::renderer::PointF;
using common::renderer::RectF;
using common::renderer::RectI;

constexpr int kFarAway = 30000;  // pixels; x is clamped to +-this
constexpr int kFlagHeight = 6;   // below the thumbnails
constexpr int kFlagWidth = 7;
constexpr int kFrameInset = 4;   // the black frame around a thumbnail
constexpr int kGap = 4;          // least room between two thumbnails
// Milliseconds a render task pauses before it asks again for a frame that
// waits for a player's decoder (which may play for minutes): asking fifty
// times a second is soon enough for a thumbnail and leaves the cores to the
// player, where spinning would take one from it.
constexpr DWORD kTurnWaitPauseMs = 20;

Color FailureTextColor() {
    static const Color color = common::renderer::BlendColorTowards(Color(0x000000), Color(0xFFFFFF), 1);
    return color;
}

bool IsEmpty(const RectI& rect) { return rect.right <= rect.left || rect.bottom <= rect.top; }

int PixelOf(const CVideoDrawingState& state, std::int64_t time) {
    const double x = (static_cast<double>(time) - static_cast<double>(state.startTime)) * state.scale +
                     state.xOrigin + 0.5;
    if (!(x > -kFarAway))
        return -kFarAway;
    return x < kFarAway ? static_cast<int>(x) : kFarAway;
}

VideoSample ReadSample(const void* samples, int index) {
    const auto* bytes = static_cast<const unsigned char*>(samples) + static_cast<size_t>(index) * kVideoSampleSize;
    VideoSample sample;
    std::memcpy(&sample.fileNumber, bytes, sizeof sample.fileNumber);
    std::memcpy(&sample.videoTime, bytes + 2, sizeof sample.videoTime);
    return sample;
}

// Sample i, unless it is the block's end, a gap, or names a video time no
// position can count in (no frame there, as in the Video box).
std::optional<VideoSample> UsableSample(const void* samples, const std::int64_t* times, int i, int count) {
    if (i >= count || (times[i] & DM::kGapFlag) != 0)
        return std::nullopt;
    const VideoSample sample = ReadSample(samples, i);
    if (!SecondsToHundredNs(sample.videoTime))
        return std::nullopt;
    return sample;
}

void YieldProcessor() { Sleep(0); }

struct BrushDeleter {
    void operator()(Brush* brush) const { delete brush; }
};

}  // namespace

CVideoGraph::CVideoGraph(PluginContext* context, CVideoFrameReader::SourceReaderOpener opener)
    : CSignalTypePlugin(context),
      m_frameReader(std::move(opener)),
      m_height(LoadText(IDS_VIDEO_PROP_HEIGHT), LoadText(IDS_VIDEO_PROP_HEIGHT_DESC), kInitialHeight, false),
      m_displayGroup(LoadText(IDS_VIDEO_GROUP_DISPLAY)) {
    // Members, so neither the group nor the tree may delete them.
    m_height.SetAutoDelete(false);
    m_displayGroup.SetAutoDelete(false);
    m_displayGroup.AddProperty(&m_height);
    GetPropertyTree()->AddGroup(&m_displayGroup);
}

CVideoGraph::~CVideoGraph() { m_frameReader.Close(); }

CIntProperty* CVideoGraph::GetHeightProperty() { return &m_height; }
int CVideoGraph::GetMinHeight() { return kMinHeight; }
int CVideoGraph::GetMaxHeight() { return kMaxHeight; }

void* CVideoGraph::BeginDrawing(common::renderer::Renderer*, common::renderer::Renderer*, const RectI& area,
                                double xOrigin, std::int64_t startTime, double scale, bool, const wchar_t* pathText,
                                DM::XmlString* metaData) {
    auto* state = new CVideoDrawingState;
    state->area = area;
    state->xOrigin = xOrigin;
    state->startTime = startTime;
    state->scale = scale;
    state->tracePath = pathText ? pathText : L"";
    if (metaData)
        state->metaData.emplace(*metaData);
    return state;
}

void CVideoGraph::EndDrawing(void* state) {
    if (!state)
        return;
    m_frameReader.Abandon(state);
    delete static_cast<CVideoDrawingState*>(state);
}

int CVideoGraph::DrawSamples(common::renderer::Renderer* renderer, common::renderer::Renderer*, void* stateData, int,
                             const void* samples, const std::int64_t* times, int count) {
    auto* state = static_cast<CVideoDrawingState*>(stateData);
    if (count <= 0 || !state)
        return 3;
    const std::unique_ptr<Brush, BrushDeleter> brush(renderer->CreateBrush(Color(0x000000)));
    const RectI& area = state->area;
    // The last thumbnail of an earlier call stays as drawn.
    if (area.left < state->usedUpToX)
        renderer->ExcludeClip(area.left, area.top, state->usedUpToX, area.bottom - kFlagHeight);

    for (int i = state->sampleCursor; i <= count; ++i) {
        const int x = PixelOf(*state, times[i] & ~DM::kGapFlag);
        const std::optional<VideoSample> sample = UsableSample(samples, times, i, count);
        if (state->pending && (state->pendingX < x || i == count)) {
            if (!DrawPendingSample(renderer, *state, brush.get())) {
                state->sampleCursor = i;
                return 0;
            }
        }
        if (x > area.right) {
            // Everything further lies right of the area: the row is done.
            if (!IsEmpty(state->placeholder))
                renderer->FillRect(state->placeholder, brush.get());
            state->placeholder = RectI{};
            state->sampleCursor = 0;
            return 3;
        }
        state->pendingX = x;
        if (sample) {
            state->pending = true;
            state->pendingSample = *sample;
        }
    }
    state->sampleCursor = 0;
    return 1;
}

bool CVideoGraph::DrawPendingSample(common::renderer::Renderer* renderer, CVideoDrawingState& state, Brush* brush) {
    if (!OpenPendingFile(state))
        return false;
    const CVideoFrameReader::View view = m_frameReader.GetView(&state);
    if (view.generation != state.readerGeneration) {
        YieldProcessor();
        return false;
    }
    const int h = state.area.bottom - state.area.top - kFlagHeight;
    // Truncated; the small addition keeps 144 x 16 / 9 from landing a hair
    // below 256 in floating point.
    const int w = static_cast<int>(h * view.aspect + 1e-9);
    PendingFrame frame;
    if (!TakeOrRequestFrame(state, view, w, frame))
        return false;
    if (frame.drawn) {
        FillPlaceholder(renderer, state, brush);
        DrawFlag(renderer, state.area, state.pendingX, brush);
        DrawThumbnail(renderer, state, w, frame, brush);
    }
    state.pending = false;
    state.frameRequested = false;
    return true;
}

// A new file, or another task opened a different one meanwhile: asks the
// reader to open the pending sample's file. False while the reader is busy.
bool CVideoGraph::OpenPendingFile(CVideoDrawingState& state) {
    const void* requester = &state;
    const int fileNumber = state.pendingSample.fileNumber;
    if (fileNumber == state.currentFileNumber && m_frameReader.GetView(requester).generation == state.readerGeneration)
        return true;
    CString path;
    double firstFrameTime = NAN;
    if (!GetVideoFile(path, firstFrameTime, state.tracePath, state.metaData ? &*state.metaData : nullptr, fileNumber))
        path.Empty();  // no such file: the open fails and the box says so
    std::uint64_t generation = 0;
    if (FAILED(m_frameReader.Open(path, &generation, requester))) {
        YieldProcessor();
        return false;
    }
    if (fileNumber != state.currentFileNumber) {
        state.usedUpToX = -kFarAway;
        state.placeholder = RectI{};
    }
    state.currentFileNumber = fileNumber;
    // A first frame time no position can count in is no offset either.
    state.firstFrameTime = SecondsToHundredNs(firstFrameTime) ? firstFrameTime : NAN;
    state.readerGeneration = generation;
    state.frameRequested = false;
    return true;
}

// By the reader's state: takes the ready frame, asks for the pending
// sample's frame (false: drawing resumes once it is there), or finds that
// there is no frame to show. frame.room says whether the thumbnail of width
// w fits right of the last one.
bool CVideoGraph::TakeOrRequestFrame(CVideoDrawingState& state, const CVideoFrameReader::View& view, int w,
                                     PendingFrame& frame) {
    const RectI& area = state.area;
    const void* requester = &state;
    switch (view.state) {
    case CVideoFrameReader::kOpening:
    case CVideoFrameReader::kFrameRequested:
        // Waiting for a playing video's decoder takes long: the render task
        // asks again after a pause rather than spinning beside the player.
        if (view.waitingForTurn)
            Sleep(kTurnWaitPauseMs);
        else
            YieldProcessor();
        return false;
    case CVideoFrameReader::kOpen:
        state.usedUpToX = std::max(state.usedUpToX, area.left - w - kGap);
        frame.room = state.usedUpToX + kGap <= state.pendingX;
        // A failed read lets the box say so, rather than asking again on
        // every pass and never finishing the row; the next drawing tries
        // again. Without room, a flag and a bar are drawn.
        if (state.frameRequested || !frame.room)
            return true;
        if (SUCCEEDED(RequestPendingFrame(state)))
            state.frameRequested = true;
        YieldProcessor();
        return false;
    case CVideoFrameReader::kFrameReady:
        if (FAILED(m_frameReader.TakeFrame(&frame.header, &frame.pixels, requester))) {
            YieldProcessor();
            return false;
        }
        frame.room = state.usedUpToX + kGap <= state.pendingX;
        return true;
    case CVideoFrameReader::kIdle:
        frame.room = state.usedUpToX + kGap <= state.pendingX;
        return true;
    default:
        frame.drawn = false;
        return true;
    }
}

HRESULT CVideoGraph::RequestPendingFrame(const CVideoDrawingState& state) {
    // DrawSamples passes only samples whose video time converts.
    const std::int64_t position = SecondsToHundredNs(state.pendingSample.videoTime).value_or(0);
    const std::optional<std::int64_t> offset = SecondsToHundredNs(state.firstFrameTime);
    return m_frameReader.RequestFrame(position, offset.has_value(), offset.value_or(0), &state,
                                      state.readerGeneration);
}

// A bar still to draw ends at the pending sample's flag.
void CVideoGraph::FillPlaceholder(common::renderer::Renderer* renderer, CVideoDrawingState& state, Brush* brush) {
    if (IsEmpty(state.placeholder))
        return;
    state.placeholder.right = std::min(state.placeholder.right, state.pendingX + kFlagWidth);
    renderer->FillRect(state.placeholder, brush);
    state.placeholder = RectI{};
}

// The small black flag below the thumbnails at x.
void CVideoGraph::DrawFlag(common::renderer::Renderer* renderer, const RectI& area, int x, Brush* brush) {
    const float flagTop = static_cast<float>(area.bottom - kFlagHeight);
    const float bottom = static_cast<float>(area.bottom);
    const auto fx = static_cast<float>(x);
    renderer->FillPolygon(std::vector<PointF>{{fx, flagTop}, {fx + kFlagWidth, flagTop}, {fx + 1, bottom}, {fx, bottom}},
                          brush);
}

// The black box at the pending sample with its frame, or the failure text
// when there is no frame; without room and without a frame, a bar to draw
// later.
void CVideoGraph::DrawThumbnail(common::renderer::Renderer* renderer, CVideoDrawingState& state, int w,
                                const PendingFrame& frame, Brush* brush) {
    const RectI& area = state.area;
    const int x = state.pendingX;
    const int h = area.bottom - area.top - kFlagHeight;
    if (!frame.header && !frame.room) {
        state.placeholder = RectI{x, area.top, x + w, area.bottom - kFlagHeight};
        return;
    }
    renderer->FillRect(x, area.top, w, h, brush);
    if (frame.header) {
        if (w > 2 * kFrameInset && h > 2 * kFrameInset)
            renderer->StretchDib(x + kFrameInset, area.top + kFrameInset, w - 2 * kFrameInset, h - 2 * kFrameInset,
                                 frame.header, frame.pixels);
        m_frameReader.ReturnFrame(&state);
    } else {
        static const CString failed = LoadText(IDS_VIDEO_OPEN_FAILED);
        const RectF text{static_cast<float>(x + kFrameInset), static_cast<float>(area.top + kFrameInset),
                         static_cast<float>(x + w - 2 * kFrameInset), static_cast<float>(area.top + h - 2 * kFrameInset)};
        renderer->DrawText(text, failed, common::renderer::TextAlign::Center,
                           renderer->GetStockFont(common::renderer::StockFont::Normal), FailureTextColor(),
                           common::renderer::VAlign::Center);
    }
    renderer->ExcludeClip(x, area.top, x + w, area.top + h);
    state.usedUpToX = x + w;
    state.placeholder = RectI{};
}

CString CVideoGraph::FormatValue(const void*, int, bool, bool, const SampleLayout*, const SampleLayout*) {
    static const CString frame = LoadText(IDS_VIDEO_FRAME_TEXT);
    return frame;
}

double CVideoGraph::GetDisplayValue(const void*, int) { return std::numeric_limits<double>::quiet_NaN(); }
double CVideoGraph::GetValue(const void*, int) { return std::numeric_limits<double>::quiet_NaN(); }
bool CVideoGraph::IsNumeric() { return false; }
int CVideoGraph::GetMarkerMode() { return 0; }

void CVideoGraph::UpdateProperties() { m_height.Clamp(kMinHeight, kMaxHeight); }

void CVideoGraph::SaveSettings(DM::XmlString& writer) {
    writer.WriteInt64Element("Height", m_height.GetValue());
    writer.WriteInt64Element("Thumbnails", 1);
}

void CVideoGraph::LoadSettings(DM::XmlString& reader) {
    std::int64_t height = 0;
    if (reader.FindElement("Height", false, false) && reader.ReadInt64(height))
        m_height.SetValue(height);
    UpdateProperties();
}

bool CVideoGraph::GetEventTime(double, std::int64_t, double, std::int64_t, double, std::int64_t, std::int64_t*) {
    return false;
}

void CVideoGraph::ApplyAutoFormat(int*, IOrvalenDocument*) {}
