// Stopping a source reader from another thread: shutting down its media
// source fails the read in progress, also one that stands inside FFmpeg's own
// reading of the file, and every later read and positioning.
#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "MediaFiles.h"
#include "platform/media/internal/source_reader.h"
#include "platform/media/mfidl.h"

namespace platform_source_reader_shutdown_test {

namespace {

using namespace media_test;
using platform::media::DecodeInterrupt;
using platform::media::VideoDecoder;

struct Release {
    void operator()(IUnknown* object) const { object->Release(); }
};
template <class T>
using Owned = std::unique_ptr<T, Release>;

// Holds FFmpeg at its first question after Arm until the test lets it go:
// a file whose next read waits, as one on a stalled drive does.
class GatedInterrupt : public DecodeInterrupt {
public:
    void Arm() {
        std::lock_guard lock(m_mutex);
        m_armed = true;
    }
    // Until FFmpeg waits at the gate, or done() is true.
    template <class Done>
    bool WaitUntilHeld(Done done) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_held || done(); });
        return m_held;
    }
    void Open() {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    void Notify() {
        std::lock_guard lock(m_mutex);
        m_changed.notify_all();
    }

protected:
    bool AnswerFFmpeg() override {
        std::unique_lock lock(m_mutex);
        if (m_armed && !m_held) {
            m_held = true;
            m_changed.notify_all();
            m_changed.wait(lock, [&] { return m_open; });
        }
        return IsRaised();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_armed = false;
    bool m_held = false;
    bool m_open = false;
};

class SourceReaderShutdownTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_folder = new MediaFolder;
        s_folder->Video("flat.mkv");
        // Moving pictures: many times FFmpeg's 32 KiB read buffer, so reading
        // through the file goes back to the file again and again.
        TestVideoOptions options;
        options.flat = false;
        options.width = 160;
        options.height = 120;
        options.frames = 60;
        options.keyFrameInterval = 60;
        s_folder->Video("long.mkv", options);
    }
    static void TearDownTestSuite() { delete s_folder; }

    static Owned<IMFMediaSource> SourceOf(IMFSourceReader* reader) {
        IMFMediaSource* source = nullptr;
        EXPECT_EQ(reader->GetServiceForStream(MF_SOURCE_READER_MEDIASOURCE, GUID_NULL, IID_IMFMediaSource,
                                              reinterpret_cast<void**>(&source)),
                  S_OK);
        return Owned<IMFMediaSource>(source);
    }
    struct Read {
        HRESULT hr = E_FAIL;
        DWORD flags = 0;
        bool sample = false;
    };
    static Read Next(IMFSourceReader* reader) {
        Read read;
        IMFSample* sample = nullptr;
        read.hr = reader->ReadSample(MF_SOURCE_READER_FIRST_VIDEO_STREAM, 0, nullptr, &read.flags, nullptr, &sample);
        read.sample = sample != nullptr;
        if (sample)
            sample->Release();
        return read;
    }
    // What a reader answers after its source was shut down.
    static void ExpectStopped(IMFSourceReader* reader) {
        const Read read = Next(reader);
        EXPECT_EQ(read.hr, MF_E_SHUTDOWN);
        EXPECT_EQ(read.flags, MF_SOURCE_READERF_ERROR);
        EXPECT_FALSE(read.sample);
        EXPECT_EQ(SeekTo(reader, 0), MF_E_SHUTDOWN);
        EXPECT_EQ(Next(reader).hr, MF_E_SHUTDOWN);
    }

    static MediaFolder* s_folder;
};

MediaFolder* SourceReaderShutdownTest::s_folder = nullptr;

TEST_F(SourceReaderShutdownTest, TheMediaSourceIsTheOneSourceOfTheReaderAndOtherServicesAreRefused) {
    IMFSourceReader* made = nullptr;
    ASSERT_EQ(MFCreateSourceReaderFromURL(s_folder->WidePath("flat.mkv").c_str(), nullptr, &made), S_OK);
    Owned<IMFSourceReader> reader(made);
    Owned<IMFMediaSource> first = SourceOf(reader.get());
    Owned<IMFMediaSource> second = SourceOf(reader.get());
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first.get(), second.get());
    IMFPresentationDescriptor* descriptor = nullptr;
    ASSERT_EQ(first->CreatePresentationDescriptor(&descriptor), S_OK);
    UINT64 duration = 0;
    EXPECT_EQ(descriptor->GetUINT64(MF_PD_DURATION, &duration), S_OK);
    EXPECT_EQ(duration, 10 * kTenth);
    descriptor->Release();

    void* object = reinterpret_cast<void*>(1);
    const GUID someService = {0x12345678, 0x1, 0x2, {3, 4, 5, 6, 7, 8, 9, 10}};
    const struct {
        DWORD index;
        GUID service;
        IID iid;
        HRESULT expected;
    } refused[] = {
        {MF_SOURCE_READER_MEDIASOURCE, GUID_NULL, IID_IMFSourceReader, E_NOINTERFACE},
        {MF_SOURCE_READER_MEDIASOURCE, someService, IID_IMFMediaSource, MF_E_UNSUPPORTED_SERVICE},
        {MF_SOURCE_READER_FIRST_VIDEO_STREAM, GUID_NULL, IID_IMFMediaSource, MF_E_UNSUPPORTED_SERVICE},
        {7, GUID_NULL, IID_IMFMediaSource, MF_E_INVALIDSTREAMNUMBER},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(reader->GetServiceForStream(c.index, c.service, c.iid, &object), c.expected) << c.index;
        EXPECT_EQ(object, nullptr);
    }
}

// FFmpeg reads a small file whole while it opens it; the decoder itself then
// has to notice the shutdown between packets.
TEST_F(SourceReaderShutdownTest, AShutdownFailsTheNextReadAndPositioningWhenEverythingIsBuffered) {
    IMFSourceReader* made = nullptr;
    ASSERT_EQ(MFCreateSourceReaderFromURL(s_folder->WidePath("flat.mkv").c_str(), nullptr, &made), S_OK);
    Owned<IMFSourceReader> reader(made);
    SelectRgb32(reader.get());
    const Read before = Next(reader.get());
    EXPECT_EQ(before.hr, S_OK);
    EXPECT_TRUE(before.sample);
    EXPECT_EQ(SourceOf(reader.get())->Shutdown(), S_OK);
    ExpectStopped(reader.get());
    // A shut down source describes nothing any more.
    IMFPresentationDescriptor* descriptor = nullptr;
    EXPECT_EQ(SourceOf(reader.get())->CreatePresentationDescriptor(&descriptor), MF_E_SHUTDOWN);
}

TEST_F(SourceReaderShutdownTest, AShutdownFromAnotherThreadStopsAReadThatWaitsInsideFFmpeg) {
    auto interrupt = std::make_shared<GatedInterrupt>();
    auto decoder = std::make_unique<VideoDecoder>(interrupt);
    const std::wstring url = s_folder->WidePath("long.mkv");
    ASSERT_EQ(decoder->Open(url), S_OK);
    Owned<IMFSourceReader> reader(platform::media::CreateSourceReader(std::move(decoder), url));
    SelectRgb32(reader.get());
    ASSERT_EQ(SeekTo(reader.get(), 0), S_OK);

    // The reading thread reads on until a read fails or the stream ends; its
    // first read that goes back to the file waits at the gate.
    interrupt->Arm();
    std::mutex mutex;
    bool finished = false;
    Read last;
    int samples = 0;
    std::thread reading([&] {
        Read read;
        int count = 0;
        do {
            read = Next(reader.get());
            count += read.sample ? 1 : 0;
        } while (SUCCEEDED(read.hr) && !(read.flags & MF_SOURCE_READERF_ENDOFSTREAM));
        {
            std::lock_guard lock(mutex);
            finished = true;
            last = read;
            samples = count;
        }
        interrupt->Notify();
    });
    const bool held = interrupt->WaitUntilHeld([&] {
        std::lock_guard lock(mutex);
        return finished;
    });
    EXPECT_TRUE(held) << "FFmpeg never asked the interrupt while it read the file";
    // The reader's lock is held by the waiting read: the shutdown must not
    // need it.
    if (held) {
        EXPECT_EQ(SourceOf(reader.get())->Shutdown(), S_OK);
    }
    interrupt->Open();
    reading.join();

    ASSERT_TRUE(held);
    // Stopped, not ended: the frames after the gate never came out.
    EXPECT_EQ(last.hr, MF_E_SHUTDOWN);
    EXPECT_EQ(last.flags, MF_SOURCE_READERF_ERROR);
    EXPECT_LT(samples, 60);
    ExpectStopped(reader.get());
}

}  // namespace

}  // namespace platform_source_reader_shutdown_test
