// A reader's decoder of large frames gives way to a player's (the video
// row's thumbnails to the Video box): while a player's decoder is open, the
// reader's source reader fails with HRESULT_FROM_WIN32(ERROR_BUSY). Such a
// reader waits for its turn here, without opening the file again until the
// turn is free.
#pragma once

namespace platform::media {

// Whether a reader of frames of width x height pixels may open its decoder
// now (0 x 0: a size not known yet, which counts as large, as a refused
// reader's is): frames below 1280 x 720 take no turns; larger ones wait
// while a player's decoder is open. A reader told to wait counts as waiting
// (as a refused one does), so that a player standing idle lets its decoder
// go. Any thread.
bool ReaderTurnFree(int width, int height);

}  // namespace platform::media
