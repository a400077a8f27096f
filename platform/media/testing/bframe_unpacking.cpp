/*
 * Sets up FFmpeg's unpacking filter and passes packets through it to a muxer. One packet in may
 * give none or several out, so each send is followed by receiving until the filter has no more.
 */
#include "platform/media/testing/bframe_unpacking.h"

extern "C" {
#include <libavcodec/bsf.h>
#include <libavformat/avformat.h>
}

namespace platform::media::testing {

AVBSFContext* OpenUnpacking(const AVCodecParameters& parameters, AVRational timeBase) {
    const AVBitStreamFilter* filter = av_bsf_get_by_name("mpeg4_unpack_bframes");
    AVBSFContext* unpacking = nullptr;
    if (!filter || av_bsf_alloc(filter, &unpacking) < 0)
        return nullptr;
    unpacking->time_base_in = timeBase;
    // av_bsf_free also sets the pointer to null, so a failure here returns null.
    if (avcodec_parameters_copy(unpacking->par_in, &parameters) < 0 || av_bsf_init(unpacking) < 0)
        av_bsf_free(&unpacking);
    return unpacking;
}

bool WriteUnpacked(AVBSFContext& unpacking, AVFormatContext& file, AVPacket* packet) {
    if (av_bsf_send_packet(&unpacking, packet) < 0)
        return false;
    AVPacket* unpacked = av_packet_alloc();
    bool ok = unpacked != nullptr;
    // Writing takes over the packet's reference and leaves it blank for the next receive.
    while (ok && av_bsf_receive_packet(&unpacking, unpacked) == 0)
        ok = av_interleaved_write_frame(&file, unpacked) >= 0;
    av_packet_free(&unpacked);
    return ok;
}

}  // namespace platform::media::testing
