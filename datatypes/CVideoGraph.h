// CVideoGraph draws a VIDEO signal as a row of video thumbnails along the time
// axis: a small black flag at each sample and, wherever there is room, the
// frame at that sample's position in its video file. Frames come from the
// plug-in's CVideoFrameReader; while one is not ready DrawSamples returns 0
// and the render task asks again later, so no render worker waits for
// decoding.
//
// The signal's meta data lists the video files:
//   <VideoFileList><File firstFrameTime="12.5">video.mp4</File>...</VideoFileList>
// Paths are absolute or relative to the trace file's folder.
#pragma once

#include <cstdint>
#include <vector>

#include "controls/CIntProperty.h"
#include "controls/CPropertyGroup.h"
#include "datatypes/CSignalTypePlugin.h"
#include "datatypes/CVideoDrawingState.h"
#include "datatypes/CVideoFrameReader.h"
#include "foundation/renderer/Brush.h"

class CVideoGraph : public CSignalTypePlugin {
public:
    static constexpr int kInitialHeight = 150;
    static constexpr int kMinHeight = 60;
    static constexpr int kMaxHeight = 400;

    explicit CVideoGraph(PluginContext* context = nullptr,
                         CVideoFrameReader::SourceReaderOpener opener = CVideoFrameReader::OpenWithMediaFoundation);
    ~CVideoGraph() override;

    // The path and first frame time (seconds, NaN when not given) of the file
    // of that number (counted from 1); a first frame time that is not finite
    // counts as not given. False without meta data or its "VideoFileList",
    // for a number the list does not have, and for entries that cannot name a local file
    // (URLs, Windows drive and network paths). A file still being written
    // ("writing") gives true and an empty path. '\' separates folders too.
    static bool GetVideoFile(CString& path, double& firstFrameTime, const wchar_t* tracePath,
                             DM::XmlString* metaData, int fileNumber);

    CIntProperty* GetHeightProperty() override;
    int GetMinHeight() override;
    int GetMaxHeight() override;
    void* BeginDrawing(common::renderer::Renderer* renderer, common::renderer::Renderer* markerRenderer,
                       const common::renderer::RectI& area, double xOrigin, std::int64_t startTime, double scale,
                       bool compact, const wchar_t* pathText, DM::XmlString* metaData) override;
    int DrawSamples(common::renderer::Renderer* renderer, common::renderer::Renderer* markerRenderer, void* state,
                    int pass, const void* samples, const std::int64_t* times, int count) override;
    void EndDrawing(void* state) override;
    CString FormatValue(const void* samples, int index, bool showControlCharacters, bool escapeCharacters,
                        const SampleLayout* sizes, const SampleLayout* offsets) override;
    double GetDisplayValue(const void* samples, int index) override;
    double GetValue(const void* samples, int index) override;
    bool IsNumeric() override;
    int GetMarkerMode() override;
    void UpdateProperties() override;
    void SaveSettings(DM::XmlString& writer) override;
    void LoadSettings(DM::XmlString& reader) override;
    bool GetEventTime(double previousValue, std::int64_t previousTime, double value, std::int64_t time,
                      double nextValue, std::int64_t nextTime, std::int64_t* eventTime) override;
    void ApplyAutoFormat(int* autoFormatIndex, IOrvalenDocument* document) override;
    std::vector<CString> GetLinkedFiles(const wchar_t* tracePath, DM::XmlString* metaData) override;

    CVideoFrameReader& GetFrameReader() { return m_frameReader; }

private:
    // The pending sample's frame as TakeOrRequestFrame found it.
    struct PendingFrame {
        const BITMAPINFO* header = nullptr;  // the reader's, lent until ReturnFrame; null without a frame
        const void* pixels = nullptr;
        bool room = false;   // the thumbnail fits right of the last one
        bool drawn = true;   // false: nothing is drawn for the sample
    };

    // Draws the pending sample's flag and thumbnail; false when the frame is
    // not ready yet (the call returns 0 and resumes at the same sample).
    bool DrawPendingSample(common::renderer::Renderer* renderer, CVideoDrawingState& state,
                           common::renderer::Brush* brush);
    bool OpenPendingFile(CVideoDrawingState& state);
    bool TakeOrRequestFrame(CVideoDrawingState& state, const CVideoFrameReader::View& view, int w,
                            PendingFrame& frame);
    HRESULT RequestPendingFrame(const CVideoDrawingState& state);
    static void FillPlaceholder(common::renderer::Renderer* renderer, CVideoDrawingState& state,
                                common::renderer::Brush* brush);
    static void DrawFlag(common::renderer::Renderer* renderer, const common::renderer::RectI& area, int x,
                         common::renderer::Brush* brush);
    void DrawThumbnail(common::renderer::Renderer* renderer, CVideoDrawingState& state, int w,
                       const PendingFrame& frame, common::renderer::Brush* brush);

    CVideoFrameReader m_frameReader;
    CIntProperty m_height;
    CPropertyGroup m_displayGroup;
};
