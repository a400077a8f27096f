// An AVI's index forged as a broken muxer or a careless edit leaves it:
// the key-frame marks of its video chunks set by what each chunk holds.
#pragma once

#include <functional>
#include <string>

namespace platform::media::testing {

// Marks as key frames, in the AVI's index, the video chunks for whose first
// MPEG-4 picture's coding type ('I', 'P', 'B' or 'S'; 0 for a chunk without
// a picture, an empty one too) keyFrame holds, and no others; false with a
// reason in error where the file has no index of video chunks.
bool MarkAviKeyFrames(const std::string& path, const std::function<bool(char pictureType)>& keyFrame,
                      std::string* error = nullptr);

}  // namespace platform::media::testing
