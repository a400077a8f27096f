// The source reader over an opened decoder. Its media source
// (GetServiceForStream with MF_SOURCE_READER_MEDIASOURCE and GUID_NULL) stops
// the reading when shut down, from any thread.
#pragma once

#include <memory>
#include <string>

#include "platform/media/internal/video_decoder.h"
#include "platform/media/mfreadwrite.h"

namespace platform::media {

// One reference; url names the file for the media source.
IMFSourceReader* CreateSourceReader(std::unique_ptr<VideoDecoder> decoder, const std::wstring& url);

}  // namespace platform::media
