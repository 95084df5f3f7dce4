/*
 * Works out how long sound files last from their header bytes alone and lets clips run out against
 * a clock, with no audio decoded. load() reads a file and readClipHeader picks a reader by the
 * leading bytes; that reader returns a duration or a reason, and a reason becomes a diagnostic
 * line and an empty clip. The base Mixer then starts, pauses, resumes and stops one voice per
 * channel, and each voice stores only the time played so far and the start of its current stretch.
 * played() joins the two, and both positionMs and endedVoices rest on it, so pause and resume must
 * keep that pair consistent.
 */
#include "engine/headless/virtual_mixer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/include/engine/clock.h"
#include "engine/include/engine/diag.h"
#include "engine/include/engine/resources.h"

namespace engine::headless {

namespace {

// Does no bounds check, so the caller must know that four bytes exist at `at`. The step through
// unsigned char matters where char is signed: a byte such as 0xFF would otherwise widen to a
// negative value and set all the higher bits.
uint32_t le32(std::string_view b, size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
uint16_t le16(std::string_view b, size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}
uint64_t le64(std::string_view b, size_t at) {
    return static_cast<uint64_t>(le32(b, at)) | static_cast<uint64_t>(le32(b, at + 4)) << 32;
}

// The header keeps its defaults of ok false and duration 0, so a failed read never carries a
// usable length.
ClipHeader fail(std::string why) {
    ClipHeader h;
    h.error = std::move(why);
    return h;
}

// One Ogg page at `at`, bounds-checked. Returns false when no whole page starts there.
struct OggPage {
    uint8_t flags = 0;
    uint64_t granule = 0;
    uint32_t serial = 0;
    size_t bodyAt = 0;
    size_t bodyLen = 0;
    size_t firstPacketLen = 0;  // length of the first packet's part in this page
    size_t end = 0;
};

// On false, p may be partly filled and must not be used. The fixed header is 27 bytes, its last
// one counting the segment sizes that follow; each of the three size checks comes before the reads
// or views that depend on it.
bool readOggPage(std::string_view b, size_t at, OggPage& p) {
    if (at + 27 > b.size() || b.substr(at, 4) != "OggS" || b[at + 4] != 0) return false;
    p.flags = static_cast<uint8_t>(b[at + 5]);
    p.granule = le64(b, at + 6);
    p.serial = le32(b, at + 14);
    size_t nseg = static_cast<unsigned char>(b[at + 26]);
    if (at + 27 + nseg > b.size()) return false;
    p.bodyLen = 0;
    p.firstPacketLen = 0;
    bool firstDone = false;
    for (size_t i = 0; i < nseg; ++i) {
        size_t lacing = static_cast<unsigned char>(b[at + 27 + i]);
        p.bodyLen += lacing;
        if (!firstDone) {
            p.firstPacketLen += lacing;
            // A packet goes on as long as its segment sizes are 255 and ends at the first smaller
            // one. Sizes 255, 45, 80 give a first packet of 300 bytes in a body of 380.
            if (lacing < 255) firstDone = true;
        }
    }
    p.bodyAt = at + 27 + nseg;
    if (p.bodyAt + p.bodyLen > b.size()) return false;
    p.end = p.bodyAt + p.bodyLen;
    return true;
}

ClipHeader readOgg(std::string_view b) {
    OggPage first;
    // Flag 0x02 marks the first page of a logical stream, which is where the identification header
    // has to be.
    if (!readOggPage(b, 0, first) || !(first.flags & 0x02)) return fail("a broken Ogg page at the start");
    // The identification header: type 1, "vorbis", version, channels, rate, ...
    std::string_view id = b.substr(first.bodyAt, first.firstPacketLen);
    // The identification header is 30 bytes long; checking that here also covers the fixed-offset
    // reads of version, channels and rate below.
    if (id.size() < 30 || id[0] != 1 || id.substr(1, 6) != "vorbis") return fail("an Ogg file without a Vorbis stream");
    uint32_t version = le32(id, 7);
    unsigned channels = static_cast<unsigned char>(id[11]);
    uint32_t rate = le32(id, 12);
    if (version != 0 || channels == 0 || rate == 0) return fail("a broken Vorbis header");

    uint64_t last = 0;
    bool any = false;
    size_t at = first.end;
    while (at < b.size()) {
        OggPage p;
        if (!readOggPage(b, at, p)) {
            // Resynchronise on the next capture pattern, as a decoder would.
            size_t next = b.find("OggS", at + 1);
            // No further page: the length comes from the last whole page seen, so a file cut off
            // in mid-page still gets a duration.
            if (next == std::string_view::npos) break;
            at = next;
            continue;
        }
        // Pages of other streams interleaved in the file have another serial and count on their
        // own scale. A granule with all bits set means that no packet ends on the page, so it
        // holds no position.
        if (p.serial == first.serial && p.granule != std::numeric_limits<uint64_t>::max()) {
            last = p.granule;
            any = true;
        }
        at = p.end;
        // Flag 0x04 ends this stream; whatever is chained after it is not counted.
        if (p.serial == first.serial && (p.flags & 0x04)) break;
    }
    if (!any || last == 0) return fail("an Ogg Vorbis file without audio");
    ClipHeader h;
    h.ok = true;
    h.format = "ogg";
    // For Vorbis the granule position counts samples per channel, so the channel count plays no
    // part: 96000 at a rate of 48000 is 2000 ms.
    h.durationMs = static_cast<double>(last) * 1000.0 / rate;
    return h;
}

ClipHeader readWav(std::string_view b) {
    // Chunks start after "RIFF", the size and "WAVE". The caller has checked those 12 bytes; the
    // RIFF size itself is not consulted, only the real length of the data.
    size_t at = 12;
    bool haveFmt = false;
    uint32_t byteRate = 0;
    uint16_t tag = 0, blockAlign = 0;
    while (at + 8 <= b.size()) {
        std::string_view id = b.substr(at, 4);
        // Held in 64 bits so that adding the pad byte to a size of 0xFFFFFFFF further down cannot
        // wrap to 0.
        uint64_t size = le32(b, at + 4);
        size_t body = at + 8;
        uint64_t avail = b.size() - body;
        if (id == "fmt ") {
            if (size < 16 || avail < 16) return fail("a broken WAV format chunk");
            tag = le16(b, body);
            byteRate = le32(b, body + 8);
            blockAlign = le16(b, body + 12);
            haveFmt = true;
        } else if (id == "data") {
            if (!haveFmt) return fail("a WAV file without a format chunk before its data");
            static constexpr uint16_t kKnown[] = {1, 2, 3, 6, 7, 0x11, 0xFFFE};
            if (std::find(std::begin(kKnown), std::end(kKnown), tag) == std::end(kKnown))
                return fail("a WAV file in an unsupported encoding");
            if (byteRate == 0 || blockAlign == 0) return fail("a broken WAV format chunk");
            uint64_t bytes = std::min<uint64_t>(size, avail);  // a cut-off file plays what it has
            ClipHeader h;
            h.ok = true;
            h.format = "wav";
            // 176400 bytes at 88200 bytes per second last 2000 ms. A data chunk of no bytes is
            // still ok, with duration 0, and endedVoices ends such a clip at once.
            h.durationMs = static_cast<double>(bytes) * 1000.0 / byteRate;
            return h;
        }
        // Chunks are padded to an even length, so one of 5 bytes takes up 6. Capping the step at
        // the bytes left puts `at` at the end of the data for an oversized chunk, which ends the
        // loop.
        at = body + static_cast<size_t>(std::min<uint64_t>(size + (size & 1), avail));
    }
    return fail("a WAV file without a data chunk");
}

uint32_t be32(std::string_view b, size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) << 24 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3]));
}
uint64_t be64(std::string_view b, size_t at) { return static_cast<uint64_t>(be32(b, at)) << 32 | be32(b, at + 4); }

// The boxes of an MP4 (ISO base media) container, one level at a time, each
// bounds-checked against its parent.
struct Mp4Box {
    // Both views point into the file's bytes, which must outlive the box.
    std::string_view type;
    std::string_view body;
};

// The child boxes of `b`; false when a box's size runs past its parent or is too small.
bool mp4Children(std::string_view b, std::vector<Mp4Box>& out) {
    size_t at = 0;
    while (at < b.size()) {
        if (b.size() - at < 8) return false;
        uint64_t size = be32(b, at);
        size_t header = 8;
        if (size == 1) {
            // A 32-bit size of 1 says that the real size follows the type as 64 bits, making the
            // header 16 bytes.
            if (b.size() - at < 16) return false;
            size = be64(b, at + 8);
            header = 16;
        } else if (size == 0) {
            size = b.size() - at;  // to the end of the parent
        }
        // A size below the header length would make the body length wrap, and a 64-bit size of 0
        // would never advance. Comparing with the bytes left, not with at + size, avoids overflow
        // on huge sizes.
        if (size < header || size > b.size() - at) return false;
        out.push_back({b.substr(at + 4, 4), b.substr(at + header, static_cast<size_t>(size) - header)});
        at += static_cast<size_t>(size);
    }
    return true;
}

// Returns the first match, as a pointer into `boxes` that holds only while that vector is
// unchanged.
const Mp4Box* mp4Find(const std::vector<Mp4Box>& boxes, std::string_view type) {
    for (const auto& x : boxes)
        if (x.type == type) return &x;
    return nullptr;
}

// An MP4 audio file: the first sound track's media duration (its "mdhd" box) less the
// priming samples that its edit list skips, and no longer than the edit itself.
ClipHeader readMp4(std::string_view b) {
    std::vector<Mp4Box> top;
    if (!mp4Children(b, top)) return fail("a broken MP4 box");
    const Mp4Box* moov = mp4Find(top, "moov");
    if (!moov) return fail("an MP4 file without a movie header");
    std::vector<Mp4Box> movie;
    if (!mp4Children(moov->body, movie)) return fail("a broken MP4 movie box");
    uint64_t movieScale = 0;
    if (const Mp4Box* mvhd = mp4Find(movie, "mvhd")) {
        std::string_view v = mvhd->body;
        // Version 0 has 32-bit creation and modification times ahead of the timescale, version 1
        // has 64-bit ones, hence offset 12 or 20. If neither fits, movieScale stays 0 and the
        // edit's length is ignored below.
        if (v.size() >= 20 && v[0] == 0) movieScale = be32(v, 12);
        else if (v.size() >= 28 && v[0] == 1) movieScale = be32(v, 20);
    }
    for (const auto& trak : movie) {
        if (trak.type != "trak") continue;
        std::vector<Mp4Box> track, media;
        if (!mp4Children(trak.body, track)) return fail("a broken MP4 track box");
        const Mp4Box* mdia = mp4Find(track, "mdia");
        // A track without readable media is passed over, so a later sound track can still supply
        // the duration.
        if (!mdia || !mp4Children(mdia->body, media)) continue;
        const Mp4Box* hdlr = mp4Find(media, "hdlr");
        if (!hdlr || hdlr->body.size() < 12 || hdlr->body.substr(8, 4) != "soun") continue;
        const Mp4Box* mdhd = mp4Find(media, "mdhd");
        if (!mdhd) return fail("an MP4 sound track without a media header");
        std::string_view v = mdhd->body;
        uint64_t scale = 0, duration = 0;
        if (v.size() >= 20 && v[0] == 0) {
            scale = be32(v, 12);
            duration = be32(v, 16);
        } else if (v.size() >= 32 && v[0] == 1) {
            scale = be32(v, 20);
            duration = be64(v, 24);
        } else {
            return fail("a broken MP4 media header");
        }
        if (scale == 0) return fail("a broken MP4 media header");
        double ms = static_cast<double>(duration) * 1000.0 / static_cast<double>(scale);
        // One edit that starts the track late: the encoder's priming samples.
        std::vector<Mp4Box> edits, list;
        const Mp4Box* edts = mp4Find(track, "edts");
        if (edts && mp4Children(edts->body, edits)) {
            const Mp4Box* elst = mp4Find(edits, "elst");
            std::string_view e = elst ? elst->body : std::string_view{};
            if (e.size() >= 8) {
                const bool wide = e[0] == 1;
                const size_t entry = wide ? 20 : 12;
                // Just a single edit is interpreted; with several, or a cut-off list, the full
                // media duration stands.
                if (be32(e, 4) == 1 && e.size() >= 8 + entry) {
                    uint64_t segment = wide ? be64(e, 8) : be32(e, 8);
                    // The start is signed because -1 marks an empty edit, which the test for a
                    // positive start then leaves alone. It counts in the track's timescale, unlike
                    // the segment: 90312 ticks at 44100 with a start of 2112 leave 88200, or 2000
                    // ms.
                    int64_t start = wide ? static_cast<int64_t>(be64(e, 16)) : static_cast<int32_t>(be32(e, 12));
                    if (start > 0)
                        ms = std::max(0.0, ms - static_cast<double>(start) * 1000.0 / static_cast<double>(scale));
                    // The edit's length is in the movie's coarser ticks: it cuts only a
                    // track that runs on past it by more than one tick.
                    if (movieScale > 0 && segment > 0) {
                        const double tick = 1000.0 / static_cast<double>(movieScale);
                        const double edit = static_cast<double>(segment) * tick;
                        // With 2000 ms left and a movie scale of 1000, a segment of 1500 cuts the
                        // clip to 1500 ms, while one of 2000 changes nothing.
                        if (edit < ms - tick) ms = edit;
                    }
                }
            }
        }
        if (!(ms > 0)) return fail("an MP4 sound track without audio");
        ClipHeader h;
        h.ok = true;
        h.format = "m4a";
        h.durationMs = ms;
        return h;
    }
    return fail("an MP4 file without a sound track");
}

}  // namespace

// The format is judged by content, never by file name. The size checks here are what the readers
// rely on, such as readWav starting at byte 12.
ClipHeader readClipHeader(std::string_view bytes) {
    if (bytes.empty()) return fail("an empty file");
    if (bytes.size() >= 4 && bytes.substr(0, 4) == "OggS") return readOgg(bytes);
    if (bytes.size() >= 12 && bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "WAVE") return readWav(bytes);
    if (bytes.size() >= 8 && bytes.substr(4, 4) == "ftyp") return readMp4(bytes);
    return fail("not an OGG Vorbis, WAV or MP4 file");
}

// ---------------------------------------------------------------------------------------

VirtualMixer::VirtualMixer(const Assets& assets, Diagnostics& diag)
    : Mixer(diag, kMinChannels), assets_(assets), voices_(kMinChannels) {}

// There is no device to fail. Resizing keeps the voices already there, which relies on open()
// having halted every channel first.
bool VirtualMixer::openVoices(int channels) {
    voices_.resize(static_cast<size_t>(channels));
    return true;
}

ClipPtr VirtualMixer::load(const std::string& file, bool stream) {
    auto clip = std::make_shared<Clip>();
    clip->name = file;
    clip->file = file;
    clip->stream = stream;
    // Taken before anything can fail, so empty clips get distinct ids too.
    clip->id = nextId_++;
    if (!assets_.exists(file)) {
        diag_.line("audio: cannot open '" + file + "'; it plays as silence");
        return clip;
    }
    auto bytes = assets_.readBytes(file);
    if (!bytes) {
        diag_.line("audio: cannot read '" + file + "'; it plays as silence");
        return clip;
    }
    ClipHeader h = readClipHeader(*bytes);
    if (!h.ok) {
        diag_.line("audio: cannot decode '" + file + "' (" + h.error + "); it plays as silence");
        return clip;
    }
    clip->durationMs = h.durationMs;
    // Reached only with a good header; each earlier return leaves the clip empty with duration 0,
    // so callers always get a clip and never null.
    clip->empty = false;
    return clip;
}

// With 300 ms banked and a stretch begun at 1000, time 1250 gives 550, or 300 if paused. A time
// before the stretch began adds nothing instead of counting backwards.
double VirtualMixer::played(const Voice& v, double t) const {
    return v.playedMs + (v.paused ? 0.0 : std::max(0.0, t - v.sinceMs));
}

void VirtualMixer::startVoice(int channel, const ClipPtr& clip, int loops, uint64_t voice) {
    // Replacing the whole voice also clears the pause flag and the banked time of whatever was on
    // the channel before.
    voices_[channel] = Voice{.id = voice, .clip = clip, .loops = loops, .sinceMs = now()};
}

void VirtualMixer::pauseVoice(int channel) {
    Voice& v = voices_[channel];
    // Bank the time before setting the flag: once paused is true, played() leaves out the running
    // stretch and it would be lost.
    v.playedMs = played(v, now());
    v.paused = true;
}

void VirtualMixer::resumeVoice(int channel) {
    Voice& v = voices_[channel];
    v.paused = false;
    // Starts a new stretch, so the time spent paused is not counted. The voice must be paused when
    // this is called, since time running since the old sinceMs is not banked here.
    v.sinceMs = now();
}

double VirtualMixer::positionMs(int channel) const {
    // The id test has to come before the clip is used, because an idle voice holds a null clip.
    if (!inRange(channel) || voices_[channel].id == 0) return 0;
    const Voice& v = voices_[channel];
    double d = v.clip->durationMs;
    if (d <= 0) return 0;
    double p = played(v, now());
    // A voice that has run out but is not yet collected by endedVoices stays at its end: one
    // further pass of a 1000 ms clip stops counting at 2000.
    if (v.loops >= 0) p = std::min(p, d * (v.loops + 1));
    const double pass = wholePasses(p, d);
    return std::max(0.0, p - pass * d);
}

// An empty clip ends on the first update after its start.
void VirtualMixer::endedVoices(double nowMs, std::vector<uint64_t>& out) {
    for (Voice& v : voices_) {
        if (v.id == 0) continue;
        double d = v.clip->durationMs;
        bool done;
        if (d <= 0) {
            done = true;
        } else if (v.loops < 0 || v.paused) {
            done = false;
        } else {
            // loops counts the passes after the first, so a 500 ms clip with loops 2 ends after
            // 1500 ms of unpaused play.
            done = timeReached(d * (v.loops + 1), played(v, nowMs));
        }
        if (!done) continue;
        out.push_back(v.id);
        // Clearing the slot makes sure a voice is reported once; its id has to be copied out
        // first.
        v = Voice{};
    }
}

}  // namespace engine::headless
