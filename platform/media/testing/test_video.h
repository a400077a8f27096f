// Small videos written at test time with FFmpeg's encoders: flat-coloured
// frames whose colour says which frame is shown.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform::media::testing {

struct TestVideoOptions {
    int width = 64;   // pixels
    int height = 48;  // pixels
    int frames = 10;
    int framesPerSecond = 10;
    int firstFrameTenths = 20;  // time stamp of the first frame, 1/10 s
    int aspectNumerator = 4;    // pixel aspect ratio
    int aspectDenominator = 3;
    int keyFrameInterval = 5;   // frames from one key frame to the next
    // B-frames in a row: frames stored after the later frame they refer to,
    // out of the order they are shown in. MPEG-4 Part 2 starts its groups of
    // pictures open (the B-frames just before a key frame refer to it and to
    // the frame before it, and follow it in the file); H.264 closes them
    // unless openGroups.
    int bFrames = 0;
    bool openGroups = false;  // libx264 only
    const char* encoder = "mpeg4";
    const char* container = "matroska";
    bool flat = true;           // false: a moving pattern, as camera pictures are to an encoder
    // Pixels a side of a centred square that alone shows the frame's colour,
    // on grey; 0: the whole picture. libxvid counts a picture whose every
    // pixel changed as a new scene and stores it as a key frame.
    int colourSquare = 0;
    // The picture around the square changes wholly every this many frames (0:
    // never), as a camera's when the scene cuts: libxvid starts a new group
    // of pictures there, with frames held back anew.
    int sceneFrames = 0;
    // Each picture shows its frame number in cells of light and dark
    // (ReadTestFrameNumber) on a grey ground that moves a little from frame
    // to frame, as a camera's does: a picture decoded from the wrong frames
    // reads as none. The colours above then go unused; where scenes cut,
    // the ground is the scene's.
    bool numbered = false;
    // The number the first numbered picture shows (a recording that goes on
    // from another, its clock starting anew).
    int firstNumber = 0;
    // Frames never recorded (a camera that lost them, a paused recording):
    // never given to the encoder, so that the container keeps their time
    // empty (AVI an empty chunk each). Null: every frame is recorded.
    std::function<bool(int frame)> neverRecorded;
    // Recordings joined end to end, as a copy of their packets into one
    // file: the frames in this many parts of equal length, each encoded by
    // an encoder of its own from its start.
    int parts = 1;
    // The picture type a frame is coded as: 'I', 'P' or 'B'; 0 (or null)
    // leaves it to the encoder.
    std::function<char(int frame)> pictureType;
    // MPEG-4 Part 2 (libxvid, FFmpeg's own): closed groups of pictures, no
    // B-frame referring across a key frame.
    bool closedGroups = false;
    // MPEG-4 Part 2 with packed B-frames (libxvid in AVI): each packet
    // unpacked (FFmpeg's mpeg4_unpack_bframes) before it is written, as
    // copies made for other players have it.
    bool unpackBFrames = false;
    bool audio = false;         // true: a silent audio stream (16-bit PCM) beside the video
    // MP4 only: the index (the "moov" box) before the frames' data, as files
    // made for streaming have it, so that a file cut short keeps its index.
    bool indexFirst = false;
    // Changes the coded bytes of a frame (by its index) before they are
    // written, as a damaged or forged file has them; null: none.
    std::function<void(int frame, std::vector<uint8_t>& bytes)> rewriteFrame;
};

// The colour of frame i, 0x00RRGGBB.
uint32_t TestFrameColour(int frame);

// Writes the video; false with a reason in error when FFmpeg refuses.
bool WriteTestVideo(const std::string& path, const TestVideoOptions& options, std::string* error = nullptr);

// The frame number a numbered picture (TestVideoOptions::numbered) shows:
// pixels of width x height, width * 4 bytes a row, 0x00RRGGBB each; -1 where
// a cell is neither light nor dark beside its pair (a broken picture).
int ReadTestFrameNumber(const uint8_t* pixels, int width, int height);

// FFmpeg's own decode of a video (DirectDecodeLoop) to the end: the frame
// numbers its pictures show (ReadTestFrameNumber), in the order it gives
// them out; empty when the file does not open.
std::vector<int> DecodeTestFrameNumbers(const std::string& path);

// Damaged and forged videos, made as a broken camera or an attacker would:
// frames that claim far more pixels than the stream's header announced.

// Rewrites the size in the start-of-frame header of a JPEG frame's bytes and
// pads them with zeros after its end to paddedSize bytes: FFmpeg believes a
// size only from a frame large enough to hold it. False without a header.
bool ForgeJpegFrameSize(std::vector<uint8_t>& jpeg, int width, int height, size_t paddedSize);

// Writes a raw H.264 stream (Annex B), made here bit by bit: frames key
// frames of width x height pixels (uncompressed macroblocks, mid grey), then
// new parameter sets of switchWidth x switchHeight and a key frame whose data
// ends after its first macroblock. Sizes in multiples of 16; frames may be 0.
bool WriteH264SizeSwitch(const std::string& path, int width, int height, int frames, int switchWidth,
                         int switchHeight);

}  // namespace platform::media::testing
