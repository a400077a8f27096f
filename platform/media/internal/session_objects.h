// The layer's own media source and video renderer activation, as the media
// session finds them in a topology.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/media/internal/decode_interrupt.h"
#include "platform/media/mfidl.h"

namespace platform::media {

// {5E1F7A2C-1B9D-4C61-9E52-3A0C6B8D4F17}: the layer's own media source
inline constexpr IID IID_FileMediaSource = {0x5E1F7A2C, 0x1B9D, 0x4C61, {0x9E, 0x52, 0x3A, 0x0C, 0x6B, 0x8D, 0x4F, 0x17}};
// {5E1F7A2D-1B9D-4C61-9E52-3A0C6B8D4F17}: the layer's own renderer activation
inline constexpr IID IID_VideoRendererActivate = {
    0x5E1F7A2D, 0x1B9D, 0x4C61, {0x9E, 0x52, 0x3A, 0x0C, 0x6B, 0x8D, 0x4F, 0x17}};

struct FileMediaSource : IMFMediaSource {
    // The file the source was resolved from; empty after Shutdown.
    virtual std::wstring Url() = 0;

protected:
    ~FileMediaSource() = default;
};

struct VideoRendererActivate : IMFActivate {
    virtual HWND Window() = 0;

protected:
    ~VideoRendererActivate() = default;
};

// The media source of a file (duration in 100-ns units, -1 unknown), with one
// reference. Its Shutdown raises interrupt unless that is null. Its
// presentation lists the video stream, then audioStreams audio streams.
IMFMediaSource* CreateFileMediaSource(const std::wstring& url, int64_t duration,
                                      std::shared_ptr<DecodeInterrupt> interrupt, int audioStreams = 0);
// A new event with a value (copied) and a status.
HRESULT CreateMediaEvent(MediaEventType type, HRESULT status, const PROPVARIANT* value, IMFMediaEvent** event);
// A finished asynchronous call with its state and its object (both referenced).
HRESULT CreateAsyncResult(IUnknown* object, IUnknown* state, IMFAsyncResult** result);

}  // namespace platform::media
