#pragma once
// FFmpeg, loaded when a video is opened rather than with the game, and unloaded again once
// nothing uses it: its libraries and theirs are more than a hundred shared objects, which would
// cost every start-up the time to map and link them and some 20 MiB of memory for the rest of the
// run. Whatever calls FFmpeg holds an FfmpegLease for as long as it does (an open file, a decoder,
// a decoded picture); the last lease to go unloads the libraries, and the next one loads them
// again. Callers use the types and inline helpers of FFmpeg's headers as usual and call its
// functions through ff().
#include "engine/media/FfmpegLease.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace eng::detail {

// Every FFmpeg function the engine calls, with the library it comes from.
#define PP_FFMPEG_FUNCTIONS(X)                \
    X(avutil, av_channel_layout_copy)         \
    X(avutil, av_channel_layout_default)      \
    X(avutil, av_channel_layout_uninit)       \
    X(avutil, av_frame_alloc)                 \
    X(avutil, av_frame_free)                  \
    X(avutil, av_frame_get_buffer)            \
    X(avutil, av_frame_move_ref)              \
    X(avutil, av_frame_unref)                 \
    X(avutil, av_log_set_level)               \
    X(avutil, av_strerror)                    \
    X(swresample, swr_alloc_set_opts2)        \
    X(swresample, swr_convert)                \
    X(swresample, swr_free)                   \
    X(swresample, swr_get_out_samples)        \
    X(swresample, swr_init)                   \
    X(swscale, sws_freeContext)               \
    X(swscale, sws_getCachedContext)          \
    X(swscale, sws_scale)                     \
    X(avcodec, av_packet_alloc)               \
    X(avcodec, av_packet_free)                \
    X(avcodec, av_packet_unref)               \
    X(avcodec, avcodec_alloc_context3)        \
    X(avcodec, avcodec_find_decoder)          \
    X(avcodec, avcodec_flush_buffers)         \
    X(avcodec, avcodec_free_context)          \
    X(avcodec, avcodec_open2)                 \
    X(avcodec, avcodec_parameters_to_context) \
    X(avcodec, avcodec_receive_frame)         \
    X(avcodec, avcodec_send_packet)           \
    X(avformat, av_find_best_stream)          \
    X(avformat, av_read_frame)                \
    X(avformat, av_seek_frame)                \
    X(avformat, avformat_close_input)         \
    X(avformat, avformat_find_stream_info)    \
    X(avformat, avformat_open_input)

struct FfmpegLib {
    PP_FFMPEG_FUNCTIONS(ENG_LIB_POINTER)
};

// The loaded functions; only while a lease is held.
const FfmpegLib& ff();

}  // namespace eng::detail
