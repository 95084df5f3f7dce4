/*
 * Decodes the audio track of an MP4 held in memory into interleaved PCM at the rate, channel count
 * and sample type the caller asks for. Data flows from the byte view through custom read and seek
 * callbacks into the demuxer, then the decoder, then the resampler, which appends to the output
 * vector. After the last packet, the decoder and then the resampler are flushed, in that order,
 * since each may still hold samples. FFmpeg objects sit in unique_ptrs with small deleters, so
 * early returns release them. The result is either a non-empty buffer and true, or an empty
 * buffer, a reason and false.
 */
#include "engine/sdl/av_decode.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace engine::sdl {

namespace {

// The file as libavformat reads it: from memory, with seeking.
struct MemoryInput {
    std::string_view bytes;
    // Stays within 0..bytes.size(): reads advance it by what they copied, and seeks outside that
    // range are refused.
    int64_t pos = 0;
};

// Hands out at most what is left, so the last read may be short: with 100 bytes, pos 90 and size
// 64 it copies 10. The end must be reported as AVERROR_EOF, not as 0 bytes.
int readMemory(void* opaque, uint8_t* buf, int size) {
    auto* in = static_cast<MemoryInput*>(opaque);
    const int64_t left = static_cast<int64_t>(in->bytes.size()) - in->pos;
    if (left <= 0) return AVERROR_EOF;
    const int n = static_cast<int>(std::min<int64_t>(left, size));
    std::memcpy(buf, in->bytes.data() + in->pos, static_cast<size_t>(n));
    in->pos += n;
    return n;
}

int64_t seekMemory(void* opaque, int64_t offset, int whence) {
    auto* in = static_cast<MemoryInput*>(opaque);
    const auto size = static_cast<int64_t>(in->bytes.size());
    // A size query, not a move: pos stays where it is.
    if (whence & AVSEEK_SIZE) return size;
    int64_t to = 0;
    switch (whence & ~AVSEEK_FORCE) {
        case SEEK_SET: to = offset; break;
        case SEEK_CUR: to = in->pos + offset; break;
        case SEEK_END: to = size + offset; break;
        default: return AVERROR(EINVAL);
    }
    // Seeking exactly to the end is allowed; the next read then reports the end of the file. For
    // 100 bytes, SEEK_END with offset -8 gives 92.
    if (to < 0 || to > size) return AVERROR(EINVAL);
    in->pos = to;
    return to;
}

std::string avError(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

struct IoFree {
    void operator()(AVIOContext* io) const {
        if (!io) return;
        // Frees the buffer through the context, because libavformat may have replaced the one
        // given to avio_alloc_context; freeing the context does not free it.
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
};
struct FormatFree {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct CodecFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct SwrFree {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};

}  // namespace

// An MP4 starts with a box: a 4-byte size, then the type "ftyp". The length test comes first
// because substr throws when its start lies beyond the end.
bool looksLikeMp4(std::string_view b) { return b.size() >= 8 && b.substr(4, 4) == "ftyp"; }

bool decodeMp4(std::string_view bytes, const PcmFormat& to, std::vector<uint8_t>& pcm, std::string& error) {
    pcm.clear();
    // Also drops PCM converted before the failure, so the caller gets no partial sound.
    auto fail = [&](std::string why) {
        error = std::move(why);
        pcm.clear();
        return false;
    };
    if (!looksLikeMp4(bytes)) return fail("not an MP4 file");
    // This level is process-wide, not just for this call.
    av_log_set_level(AV_LOG_QUIET);  // the reason goes into the caller's diagnostic line
    // Both values end up as divisors below: the rate in the output time base, the channel count in
    // the bytes per frame.
    if (to.rate <= 0 || to.channels <= 0) return fail("no sound device format");

    MemoryInput in{bytes, 0};
    constexpr int kIoBuffer = 16384;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBuffer));
    if (!buffer) return fail("out of memory");
    std::unique_ptr<AVIOContext, IoFree> io(
        avio_alloc_context(buffer, kIoBuffer, 0, &in, readMemory, nullptr, seekMemory));
    // Until a context exists the buffer has no owner, so it is freed by hand here.
    if (!io) {
        av_free(buffer);
        return fail("out of memory");
    }
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw) return fail("out of memory");
    raw->pb = io.get();
    // Tells libavformat that pb belongs to the caller, so closing the input leaves it to io. fmt
    // is declared after io and in, hence destroyed before them.
    raw->flags |= AVFMT_FLAG_CUSTOM_IO;
    // Only the MP4 reader: no probing of other formats on untrusted bytes.
    const AVInputFormat* mp4 = av_find_input_format("mp4");
    if (int rc = avformat_open_input(&raw, nullptr, mp4, nullptr); rc < 0)
        return fail("a broken MP4 file: " + avError(rc));  // frees raw
    std::unique_ptr<AVFormatContext, FormatFree> fmt(raw);
    if (int rc = avformat_find_stream_info(fmt.get(), nullptr); rc < 0)
        return fail("a broken MP4 file: " + avError(rc));

    const AVCodec* codec = nullptr;
    const int si = av_find_best_stream(fmt.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (si < 0 || !codec) return fail(si == AVERROR_DECODER_NOT_FOUND ? "no decoder for its sound" : "no sound track");
    AVStream* st = fmt->streams[si];
    for (unsigned i = 0; i < fmt->nb_streams; ++i)
        if (static_cast<int>(i) != si) fmt->streams[i]->discard = AVDISCARD_ALL;

    std::unique_ptr<AVCodecContext, CodecFree> dec(avcodec_alloc_context3(codec));
    if (!dec) return fail("out of memory");
    if (int rc = avcodec_parameters_to_context(dec.get(), st->codecpar); rc < 0)
        return fail("a broken sound track: " + avError(rc));
    dec->thread_count = 1;
    if (int rc = avcodec_open2(dec.get(), codec, nullptr); rc < 0)
        return fail("cannot open its decoder: " + avError(rc));

    const AVSampleFormat outFmt = to.floatSamples ? AV_SAMPLE_FMT_FLT : AV_SAMPLE_FMT_S16;
    // Bytes of one frame, all channels together: stereo float is 4 * 2 = 8, stereo 16-bit is 2 * 2
    // = 4.
    const int outBytes = av_get_bytes_per_sample(outFmt) * to.channels;
    AVChannelLayout outLayout;
    av_channel_layout_default(&outLayout, to.channels);

    std::unique_ptr<SwrContext, SwrFree> swr;
    std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
    std::unique_ptr<AVPacket, PacketFree> pkt(av_packet_alloc());
    if (!frame || !pkt) return fail("out of memory");

    // The track's own length at the output rate, when the file says it.
    int64_t maxFrames = -1;
    // For example, 88200 ticks of 1/44100 s at an output rate of 48000 give 96000 frames. Without
    // a known duration it stays -1 and nothing is trimmed.
    if (st->duration > 0 && st->time_base.num > 0 && st->time_base.den > 0)
        maxFrames = av_rescale_q(st->duration, st->time_base, AVRational{1, to.rate});

    bool decoded = false;
    auto convert = [&](const AVFrame* f) -> bool {
        // Set up on the first decoded frame, whose own format, rate and layout describe the input.
        if (!swr) {
            SwrContext* s = nullptr;
            AVChannelLayout inLayout;
            if (f->ch_layout.nb_channels > 0) av_channel_layout_copy(&inLayout, &f->ch_layout);
            else av_channel_layout_default(&inLayout, std::max(1, dec->ch_layout.nb_channels));
            int rc = swr_alloc_set_opts2(&s, &outLayout, outFmt, to.rate, &inLayout,
                                         static_cast<AVSampleFormat>(f->format), f->sample_rate, 0, nullptr);
            av_channel_layout_uninit(&inLayout);
            if (rc < 0 || !s || swr_init(s) < 0) {
                swr_free(&s);
                return false;
            }
            swr.reset(s);
        }
        // An upper bound that includes samples the resampler still holds: 1024 samples from 44100
        // to 48000 Hz need room for at least 1115. The vector grows by that much, then shrinks to
        // what was really written.
        const int room = swr_get_out_samples(swr.get(), f ? f->nb_samples : 0);
        if (room < 0) return false;
        if (room == 0) return true;
        const size_t at = pcm.size();
        pcm.resize(at + static_cast<size_t>(room) * outBytes);
        // One plane is enough because both output formats are interleaved. The pointer is taken
        // after the resize, which may move the data.
        uint8_t* outPlanes[1] = {pcm.data() + at};
        const int n = swr_convert(swr.get(), outPlanes, room,
                                  f ? const_cast<const uint8_t**>(f->extended_data) : nullptr, f ? f->nb_samples : 0);
        if (n < 0) {
            pcm.resize(at);
            return false;
        }
        pcm.resize(at + static_cast<size_t>(n) * outBytes);
        return true;
    };
    auto drain = [&]() -> int {
        for (;;) {
            int rc = avcodec_receive_frame(dec.get(), frame.get());
            // Normal ends: the decoder wants another packet, or it has been flushed completely.
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return 0;
            if (rc < 0) return rc;
            if (frame->sample_rate <= 0) return AVERROR_INVALIDDATA;
            if (!convert(frame.get())) return AVERROR(EINVAL);
            decoded = true;
            av_frame_unref(frame.get());
        }
    };

    for (;;) {
        int rc = av_read_frame(fmt.get(), pkt.get());
        if (rc == AVERROR_EOF) break;
        if (rc < 0) break;  // a cut file: what was read so far plays
        if (pkt->stream_index == si) {
            rc = avcodec_send_packet(dec.get(), pkt.get());
            av_packet_unref(pkt.get());
            if (rc < 0 && rc != AVERROR(EAGAIN)) return fail("broken sound data: " + avError(rc));
            if (int d = drain(); d < 0) return fail("broken sound data: " + avError(d));
        } else {
            av_packet_unref(pkt.get());
        }
    }
    // A null packet starts the flush, so frames the decoder held back come out in the drain below.
    avcodec_send_packet(dec.get(), nullptr);
    if (int d = drain(); d < 0) return fail("broken sound data: " + avError(d));
    // A null frame makes convert write out the resampler's tail. swr is still null when no frame
    // was decoded.
    if (swr && !convert(nullptr)) return fail("cannot resample its sound");
    av_channel_layout_uninit(&outLayout);

    // Cuts whatever runs past the track's stated length; a shorter result is not padded.
    if (maxFrames >= 0 && static_cast<int64_t>(pcm.size() / outBytes) > maxFrames)
        pcm.resize(static_cast<size_t>(maxFrames) * outBytes);
    if (!decoded || pcm.empty()) return fail("no audio in it");
    return true;
}

}  // namespace engine::sdl
