// DecodeInterrupt stops one decoder's reading from another thread. FFmpeg
// asks it through the format context's interrupt callback before each read
// of the file and inside its probing loops; the decoder reads the flag itself
// between packets, where FFmpeg works from its buffer and asks nothing. Once
// raised it stays raised: the decoder is done.
#pragma once

#include <atomic>

namespace platform::media {

class DecodeInterrupt {
public:
    virtual ~DecodeInterrupt() = default;

    // Any thread; never blocks.
    void Raise() { m_raised.store(true); }
    bool IsRaised() const { return m_raised.load(); }

    // FFmpeg's question: non-zero stops the call in progress with
    // AVERROR_EXIT. opaque is the DecodeInterrupt.
    static int Callback(void* opaque) { return static_cast<DecodeInterrupt*>(opaque)->AnswerFFmpeg() ? 1 : 0; }

protected:
    // What FFmpeg is told; tests hold FFmpeg here to catch a read in progress.
    virtual bool AnswerFFmpeg() { return IsRaised(); }

private:
    std::atomic<bool> m_raised{false};
};

}  // namespace platform::media
