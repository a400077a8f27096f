/*
 * Makes test videos on demand in a temporary folder and decodes or plays them through several
 * media paths. BenchVideoFile writes a video on its first request and remembers where it lies.
 * RunMediaPath then sends that file down the chosen path and returns a frame count, with -1 for a
 * path that could not run. The source reader and frame reader paths share OpenSourceReader, and
 * both interval paths take their times from IntervalEnds, so they ask for the same frames. The
 * remaining functions turn videos and paths into names and back.
 */
#include "bench/MediaBenchPaths.h"

#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "bench/MediaPlayback.h"
#include "datatypes/CVideoFrameReader.h"
#include "foundation/Releaser.h"
#include "platform/media/mfapi.h"
#include "platform/media/mfreadwrite.h"
#include "platform/media/testing/decode_paths.h"
#include "platform/media/testing/test_video.h"
#include "platform/media/testing/video_copies.h"
#include "platform/win32/utf8.h"

namespace bench {
namespace {

void RemoveVideoFolder();

// The temporary folder of this process's videos, removed at exit.
const std::filesystem::path& VideoFolder() {
    // Runs once, on the first call. mkdtemp overwrites the six X characters inside name itself, so
    // the path is built from the changed string. If no folder can be made the result is an empty
    // path, which the callers test for.
    static const std::filesystem::path folder = [] {
        std::string name = (std::filesystem::temp_directory_path() / "orvalen-media-bench-XXXXXX").string();
        return ::mkdtemp(name.data()) ? std::filesystem::path(name) : std::filesystem::path();
    }();
    // Registered after the folder's name was made, so it runs before the name goes.
    static const bool removedAtExit = std::atexit(RemoveVideoFolder) == 0;
    (void)removedAtExit;
    return folder;
}

// Calling VideoFolder here makes no new folder, as its static is already set by the time this is
// registered. The error code overload of remove_all reports a failed removal without throwing,
// which would end the process in an exit handler.
void RemoveVideoFolder() {
    std::error_code ignored;
    if (!VideoFolder().empty())
        std::filesystem::remove_all(VideoFolder(), ignored);
}

// Opens the file with its first video stream selected and converted to RGB32. The caller owns the
// returned reference and must release it; null means that some step failed.
IMFSourceReader* OpenSourceReader(const std::string& file) {
    Releaser<IMFAttributes> attributes;
    if (FAILED(MFCreateAttributes(&attributes.object, 1)))
        return nullptr;
    // Without this attribute the source reader does not convert the decoder's YUV output to RGB,
    // and the RGB32 type set below would be refused.
    attributes.object->SetUINT32(MF_SOURCE_READER_ENABLE_VIDEO_PROCESSING, 1);
    IMFSourceReader* reader = nullptr;
    if (FAILED(MFCreateSourceReaderFromURL(platform::Utf8ToWide(file).c_str(), attributes.object, &reader)))
        return nullptr;
    Releaser<IMFMediaType> type;
    MFCreateMediaType(&type.object);
    type.object->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Video);
    type.object->SetGUID(MF_MT_SUBTYPE, MFVideoFormat_RGB32);
    if (FAILED(reader->SetCurrentMediaType(MF_SOURCE_READER_FIRST_VIDEO_STREAM, nullptr, type.object)) ||
        FAILED(reader->SetStreamSelection(MF_SOURCE_READER_FIRST_VIDEO_STREAM, TRUE))) {
        // The reader is held by a plain pointer so that it can be returned, so this failure path
        // has to release it by hand.
        reader->Release();
        return nullptr;
    }
    return reader;
}

int64_t PlayThrough(const std::string& file) {
    EnginePlayer player;
    const PlayRecord played = player.Play(file);
    return played.ok ? played.framesShown + 1 : -1;  // the first frame shows on opening
}

int64_t ReadThroughSourceReader(const std::string& file) {
    IMFSourceReader* reader = OpenSourceReader(file);
    if (!reader)
        return -1;
    const int64_t frames = ReadAllSamples(reader);
    // The count is already taken, and a count of -1 comes through here as well, so the reader is
    // released either way.
    reader->Release();
    return frames;
}

// The times the frame reader is asked for, 100-ns units: the last frame of
// each key-frame interval.
std::vector<std::int64_t> IntervalEnds(const BenchVideo& video) {
    std::vector<std::int64_t> times;
    // Needs a positive interval, or the loop would not advance. With 30 frames, an interval of 12
    // and 25 frames a second, last is 11 and then 23, giving 4400000 and 9200000; 35 is past the
    // end, so the unfinished third interval gets no time. The product is made in 64 bits because
    // it passes the int range from frame 215 on, and the division rounds down.
    for (int last = video.keyFrameInterval - 1; last < video.frames; last += video.keyFrameInterval)
        times.push_back(std::int64_t{last} * 10000000 / video.framesPerSecond);
    return times;
}

// A source reader that counts the samples it hands out: the frames the
// frame reader's reads decoded and converted, the frames they skipped on
// the way to the one asked for included.
class CountingSourceReader final : public IMFSourceReader {
public:
    // Takes over the caller's reference without adding one; the destructor gives it back. The new
    // object starts with one reference of its own, which belongs to whoever created it.
    CountingSourceReader(IMFSourceReader* reader, std::shared_ptr<std::atomic<int64_t>> samples)
        : m_reader(reader), m_samples(std::move(samples)) {}
    ~CountingSourceReader() { m_reader->Release(); }

    // Answers for itself and does not forward to the wrapped reader, since a pointer to that one
    // would let reads go by uncounted.
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (riid != IID_IUnknown && riid != IID_IMFSourceReader) {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        *ppv = this;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override {
        // The count is kept in a local because the member is gone once the object deletes itself.
        const ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT GetStreamSelection(DWORD index, BOOL* selected) override { return m_reader->GetStreamSelection(index, selected); }
    HRESULT SetStreamSelection(DWORD index, BOOL selected) override { return m_reader->SetStreamSelection(index, selected); }
    HRESULT GetNativeMediaType(DWORD index, DWORD typeIndex, IMFMediaType** type) override {
        return m_reader->GetNativeMediaType(index, typeIndex, type);
    }
    HRESULT GetCurrentMediaType(DWORD index, IMFMediaType** type) override {
        return m_reader->GetCurrentMediaType(index, type);
    }
    HRESULT SetCurrentMediaType(DWORD index, DWORD* reserved, IMFMediaType* type) override {
        return m_reader->SetCurrentMediaType(index, reserved, type);
    }
    HRESULT SetCurrentPosition(REFGUID format, REFPROPVARIANT position) override {
        return m_reader->SetCurrentPosition(format, position);
    }
    HRESULT ReadSample(DWORD index, DWORD control, DWORD* actual, DWORD* flags, LONGLONG* time,
                       IMFSample** sample) override {
        const HRESULT hr = m_reader->ReadSample(index, control, actual, flags, time, sample);
        // ReadSample can succeed without a sample, at the end of the stream for example, and such
        // a call is not a frame.
        if (SUCCEEDED(hr) && *sample)
            ++*m_samples;
        return hr;
    }
    HRESULT Flush(DWORD index) override { return m_reader->Flush(index); }
    HRESULT GetServiceForStream(DWORD index, REFGUID service, REFIID riid, LPVOID* ppv) override {
        return m_reader->GetServiceForStream(index, service, riid, ppv);
    }
    HRESULT GetPresentationAttribute(DWORD index, REFGUID attribute, PROPVARIANT* value) override {
        return m_reader->GetPresentationAttribute(index, attribute, value);
    }

private:
    IMFSourceReader* const m_reader;  // referenced
    // Shared with the function that reports the total, so the number can be read whatever the
    // lifetime of this object; atomic because the reads happen on the frame reader's thread.
    const std::shared_ptr<std::atomic<int64_t>> m_samples;
    std::atomic<ULONG> m_references{1};
};

// Waits while the reader's thread opens or reads.
int WaitWhileBusy(CVideoFrameReader& reader) {
    for (;;) {
        const int state = reader.GetState();
        // Any other state ends the wait, failures included, so callers compare the result with the
        // state they need. There is no time limit.
        if (state != CVideoFrameReader::kOpening && state != CVideoFrameReader::kFrameRequested)
            return state;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));  // polls cost CPU time; a wait costs none
    }
}

// The last frame of each key-frame interval, asked for in turn: each read
// goes back to the interval's key frame and decodes up to its last frame, so
// that every frame of the file is decoded about once; each one is taken as
// the row takes it for drawing. The count is of the samples the reads went
// through (the first one, which opening reads, included).
int64_t ReadIntervalsThroughFrameReader(const std::string& file, const BenchVideo& video) {
    auto samples = std::make_shared<std::atomic<int64_t>>(0);
    // The frame reader calls this to get its source reader, which is how the counting wrapper gets
    // in between. The counter is captured by value, so the callback holds its own share of it.
    CVideoFrameReader reader([samples](LPCWSTR path, IMFSourceReader** made) {
        IMFSourceReader* opened = OpenSourceReader(platform::WideToUtf8(path));
        *made = opened ? new CountingSourceReader(opened, samples) : nullptr;
        return *made ? S_OK : E_FAIL;
    });
    std::uint64_t generation = 0;
    const CString path(platform::Utf8ToWide(file).c_str());
    // A successful Open only starts the work, so the state has to be waited for before the first
    // request. The generation it fills in goes along with each request.
    if (FAILED(reader.Open(path, &generation)) || WaitWhileBusy(reader) != CVideoFrameReader::kOpen)
        return -1;
    // Only the address matters: it identifies the same requester when a frame is asked for, taken
    // and returned.
    const int requester = 0;
    for (std::int64_t time : IntervalEnds(video)) {
        if (FAILED(reader.RequestFrame(time, false, 0, &requester, generation)) ||
            WaitWhileBusy(reader) != CVideoFrameReader::kFrameReady)
            return -1;
        const BITMAPINFO* header = nullptr;
        const void* pixels = nullptr;
        if (FAILED(reader.TakeFrame(&header, &pixels, &requester)))
            return -1;
        // The volatile read makes the compiler really load a byte of the frame. It comes before
        // ReturnFrame, after which the pixels are no longer used.
        volatile BYTE first = *static_cast<const BYTE*>(pixels);
        (void)first;
        reader.ReturnFrame(&requester);
    }
    return samples->load();
}

// FFmpeg's loop read as the frame reader reads: the first frame on opening,
// then from the key frame before each interval's end up to it.
int64_t DecodeIntervalsDirectly(const std::string& file, const BenchVideo& video) {
    platform::media::testing::DirectDecodeLoop loop;
    if (!loop.Open(file))
        return -1;
    int64_t frames = loop.DecodeFromKeyFrameTo(0);
    for (std::int64_t time : IntervalEnds(video)) {
        const int64_t decoded = loop.DecodeFromKeyFrameTo(time);
        // A step that decoded nothing counts as a failure too, so a total is returned only if
        // every interval gave frames.
        if (decoded <= 0)
            return -1;
        // The counts overlap on purpose: two intervals of 12 frames come to 1 + 12 + 12 = 25, as
        // the first frame is decoded again with its interval.
        frames += decoded;
    }
    return frames;
}

// The benchmarked videos, then the program's.
std::vector<const BenchVideo*> AllVideos() {
    // The order matters twice: it is the order of BenchVideoNames, and FindBenchVideo takes the
    // first match if a name occurs more than once.
    std::vector<const BenchVideo*> all(std::begin(kBenchVideos), std::end(kBenchVideos));
    all.insert(all.end(), std::begin(kProgramVideos), std::end(kProgramVideos));
    all.push_back(&kH264BFramesFullHdVideo);
    all.push_back(&kXvidHourVideo);
    return all;
}

}  // namespace

// The name must match exactly; null means there is no such video. The result points to the video's
// own definition, so it outlives the temporary list searched here.
const BenchVideo* FindBenchVideo(const std::string& name) {
    for (const BenchVideo* video : AllVideos())
        if (name == video->name)
            return video;
    return nullptr;
}

std::string BenchVideoNames() {
    std::string names;
    // The separator goes before each name except the first, giving the form a|b|c.
    for (const BenchVideo* video : AllVideos())
        names += (names.empty() ? "" : "|") + std::string(video->name);
    return names;
}

// The reader stays the caller's. Reading starts at its current position, so a full count needs a
// freshly opened one.
int64_t ReadAllSamples(IMFSourceReader* reader) {
    int64_t frames = 0;
    for (;;) {
        DWORD flags = 0;
        LONGLONG time = 0;
        Releaser<IMFSample> sample;
        // A failed read, the end of the stream and a missing sample all end the loop with the
        // count so far; -1 comes only from a buffer that cannot be made contiguous.
        if (FAILED(reader->ReadSample(MF_SOURCE_READER_FIRST_VIDEO_STREAM, 0, nullptr, &flags, &time,
                                      &sample.object)) ||
            (flags & MF_SOURCE_READERF_ENDOFSTREAM) || !sample.object)
            return frames;
        Releaser<IMFMediaBuffer> buffer;
        if (FAILED(sample.object->ConvertToContiguousBuffer(&buffer.object)))
            return -1;
        BYTE* bytes = nullptr;
        DWORD length = 0;
        buffer.object->Lock(&bytes, nullptr, &length);
        // Touches the frame's memory while it is locked, and volatile keeps the load from being
        // optimised away. For an unpadded 1920 by 1080 RGB32 frame, length is 8294400 and the byte
        // read is number 4147200.
        volatile BYTE middle = bytes[length / 2];
        (void)middle;
        buffer.object->Unlock();
        ++frames;
    }
}

const std::string& BenchVideoFile(const BenchVideo& video) {
    // Map entries do not move when others are added, so the returned references stay valid.
    // Nothing locks the map, so calls must not overlap.
    static std::map<std::string, std::string> files;
    // The entry goes in with an empty path before any work is done. If making the video fails it
    // stays empty, later calls return the empty string and the attempt is not repeated.
    auto [entry, added] = files.try_emplace(video.name);
    if (added && !VideoFolder().empty()) {
        const std::string container = video.container;
        const char* extension = container == "mp4" ? ".mp4" : container == "avi" ? ".avi" : ".mkv";
        const std::string file = (VideoFolder() / (std::string(video.name) + extension)).string();
        // A copied video is first written beside its final place: for a name of clip in mp4,
        // clip.mp4.original.mp4 is written and then copied to clip.mp4. Both stay until the folder
        // is removed.
        const std::string written = video.copiedByTheTool ? file + ".original" + extension : file;
        platform::media::testing::TestVideoOptions options;
        options.width = video.width;
        options.height = video.height;
        options.frames = video.frames;
        options.framesPerSecond = video.framesPerSecond;
        options.firstFrameTenths = 0;
        options.aspectNumerator = 1;
        options.aspectDenominator = 1;
        // IntervalEnds works from this same interval, frame count and rate, so the file has to be
        // written with them for its times to fall on the interval ends.
        options.keyFrameInterval = video.keyFrameInterval;
        options.encoder = video.encoder;
        options.container = video.container;
        options.bFrames = video.bFrames;
        options.flat = false;
        options.sceneFrames = video.sceneFrames;
        options.numbered = video.sceneFrames > 0;
        // The copy runs only after a successful write, and the path is stored only when both are
        // done, so a non-empty result names a finished file.
        if (platform::media::testing::WriteTestVideo(written, options) &&
            (!video.copiedByTheTool || platform::media::testing::CopyVideo(written, file)))
            entry->second = file;
    }
    return entry->second;
}

const char* MediaPathName(MediaPath path) {
    switch (path) {
    case MediaPath::FFmpegLoop:
        return "ffmpeg_loop";
    case MediaPath::FFmpegIntervalLoop:
        return "ffmpeg_interval_loop";
    case MediaPath::SourceReader:
        return "source_reader";
    case MediaPath::FrameTimeline:
        return "frame_timeline";
    case MediaPath::FrameReader:
        return "frame_reader";
    case MediaPath::Play:
        return "play";
    }
    // Reached only for a value outside the enumeration.
    return "";
}

bool FindMediaPath(const std::string& name, MediaPath* path) {
    // A new path has to be added to this list as well as to MediaPathName, or its name will not be
    // found. When nothing matches, the caller's path is left unchanged.
    for (MediaPath candidate : {MediaPath::FFmpegLoop, MediaPath::FFmpegIntervalLoop, MediaPath::SourceReader,
                                MediaPath::FrameTimeline, MediaPath::FrameReader, MediaPath::Play})
        if (name == MediaPathName(candidate)) {
            *path = candidate;
            return true;
        }
    return false;
}

MediaPath BaselineOf(MediaPath path) {
    // The frame reader goes back to a key frame for each request, so it is compared with the loop
    // that does the same work; the others are compared with one straight decode of the file.
    return path == MediaPath::FrameReader ? MediaPath::FFmpegIntervalLoop : MediaPath::FFmpegLoop;
}

// The video must be the one the file was made from, since the two interval paths compute their
// times from it; the other paths use the file alone.
int64_t RunMediaPath(MediaPath path, const std::string& file, const BenchVideo& video) {
    switch (path) {
    case MediaPath::FFmpegLoop:
        return platform::media::testing::DecodeAllFramesDirectly(file);
    case MediaPath::FFmpegIntervalLoop:
        return DecodeIntervalsDirectly(file, video);
    case MediaPath::SourceReader:
        return ReadThroughSourceReader(file);
    case MediaPath::FrameTimeline:
        return platform::media::testing::StepThroughFrameTimeline(file);
    case MediaPath::FrameReader:
        return ReadIntervalsThroughFrameReader(file, video);
    case MediaPath::Play:
        return PlayThrough(file);
    }
    return -1;
}

}  // namespace bench
