// contentgen: writes the book's demo asset tree from the sources in content/.
//
//   contentgen --content <content dir> --out <asset dir> [--jobs N] [--stamp FILE]
//
// The same sources always give the same bytes; files whose bytes did not
// change are left untouched.

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/contentgen/art.h"
#include "tools/contentgen/audio.h"
#include "tools/contentgen/canvas.h"
#include "tools/contentgen/m4a.h"
#include "tools/contentgen/scenery.h"
#include "tools/contentgen/skeleton.h"
#include "tools/contentgen/textrender.h"
#include "tools/contentgen/wordsplit.h"

namespace fs = std::filesystem;
using nlohmann::json;
using ojson = nlohmann::ordered_json;

namespace contentgen {
namespace {

// Reads the file byte for byte. `ok` tells only whether it opened, and each call overwrites it, so
// it must be tested before the next read. A file that does not open gives an empty string.
std::string readText(const fs::path& p, bool& ok) {
    std::ifstream in(p, std::ios::binary);
    ok = static_cast<bool>(in);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A queue of jobs run by a fixed number of threads; jobs may add jobs.
class Pool {
public:
    explicit Pool(int threads) : threads_(threads) {}
    // Called both before run() and from inside a running job. The job is counted in the same
    // locked step that queues it, so no worker can see it queued but uncounted.
    void add(std::function<void()> job) {
        std::lock_guard lock(m_);
        jobs_.push_back(std::move(job));
        ++pending_;
        cv_.notify_one();
    }
    // Blocks until every job is done, including those added on the way. Jobs must be queued first:
    // with nothing pending the threads end at once.
    void run() {
        std::vector<std::thread> ts;
        for (int i = 0; i < threads_; ++i) ts.emplace_back([this] { work(); });
        for (auto& t : ts) t.join();
    }

private:
    void work() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(m_);
                // An empty queue alone does not end a worker, since a job still running elsewhere
                // may add more. Only an empty queue with nothing pending does.
                cv_.wait(lock, [&] { return !jobs_.empty() || pending_ == 0; });
                if (jobs_.empty()) return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            // Runs with the mutex released, so that other workers go on and the job itself may
            // call add(), which takes the same mutex.
            job();
            std::lock_guard lock(m_);
            // Counted down only after the job has returned. Whatever it added is counted by then,
            // so zero really means the end, and the sleeping workers are woken to leave.
            if (--pending_ == 0) cv_.notify_all();
        }
    }
    int threads_;
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> jobs_;
    // Jobs queued plus jobs running, guarded by m_.
    int pending_ = 0;
};

// Failures gathered from all threads. add() locks; run() reads `list` directly, which is right
// only once the pool's threads have joined.
struct Errors {
    std::mutex m;
    std::vector<std::string> list;
    void add(const std::string& e) {
        std::lock_guard lock(m);
        list.push_back(e);
    }
};

// One row of textimages.tsv. `size` is the font size at full scale, `bothSets` asks for a
// half-scale "@2" picture too, and `text` must hold both "en" and "fr" because run() looks them up
// with at().
struct TextImage {
    std::string name;
    bool bothSets = false;
    int size = 64;
    std::string fill, outline;
    std::map<std::string, std::string> text;  // lang -> words
};

// Each row is name, set, size, fill, outline, English words, French words. The first row with a
// wrong field count sets `error` and drops the whole list. `error` is not cleared on success, so
// the caller passes it in empty.
std::vector<TextImage> readTextImages(const std::string& text, std::string& error) {
    std::vector<TextImage> out;
    std::istringstream in(text);
    std::string line;
    int no = 0;
    while (std::getline(in, line)) {
        // Counted before blank and "#" lines are skipped, so the number in an error message
        // matches the line in an editor.
        ++no;
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> f;
        std::size_t s = 0;
        for (;;) {
            // Splits at every tab and keeps empty fields: "a\t\tb" gives "a", "" and "b". The last
            // field runs to the end of the line.
            auto t = line.find('\t', s);
            f.push_back(line.substr(s, t == std::string::npos ? std::string::npos : t - s));
            if (t == std::string::npos) break;
            s = t + 1;
        }
        if (f.size() != 7) {
            error = "text image line " + std::to_string(no) + " needs 7 tab-separated fields";
            return {};
        }
        out.push_back({f[0], f[1] == "both", std::stoi(f[2]), f[3], f[4], {{"en", f[5]}, {"fr", f[6]}}});
    }
    return out;
}

// The error code is dropped here; a folder that could not be made shows up when the file in it is
// written. A folder that exists already is no error, so several jobs may ask for the same one.
void ensureParent(const fs::path& p) {
    std::error_code ec;
    fs::create_directories(p.parent_path(), ec);
}

// A failure goes into `errors` as well as into the result, which is why the jobs in run() can
// ignore the returned value.
bool savePng(const fs::path& p, const Canvas& c, Errors& errors) {
    ensureParent(p);
    if (!writeFile(p.string(), encodePng(c))) {
        errors.add("cannot write " + p.string());
        return false;
    }
    return true;
}

// Lines of a text image; "|" breaks a line.
TextBitmap renderTextImage(const TextImage& ti, const std::string& words, float scale, TextRenderer& tr,
                           const std::string& font) {
    std::vector<std::string> lines;
    std::size_t s = 0;
    for (;;) {
        auto b = words.find('|', s);
        lines.push_back(words.substr(s, b == std::string::npos ? std::string::npos : b - s));
        if (b == std::string::npos) break;
        s = b + 1;
    }
    // Outline and padding follow the rounded font size. Size 64 at scale 1 gives outline 5 and
    // padding 8; at scale 0.5 it gives size 32, outline 2 and padding 4. The lower limits keep
    // tiny text drawable.
    int size = std::max(6, static_cast<int>(std::lround(ti.size * scale)));
    int ow = std::max(1, size / 12);
    std::vector<TextBitmap> bms;
    int w = 0, h = 0;
    for (const auto& l : lines) {
        bms.push_back(tr.renderOutlined(font, size, l, hexColour(ti.fill), hexColour(ti.outline), ow));
        // The picture is as wide as its widest line and as high as all lines together. Lines of
        // 200x70 and 120x70 with padding 8 make a canvas of 216x156.
        w = std::max(w, bms.back().width);
        h += bms.back().height;
    }
    int pad = std::max(2, size / 8);
    Canvas c(std::max(1, w + 2 * pad), std::max(1, h + 2 * pad));
    int y = pad;
    for (const auto& b : bms) {
        // Centres each line on its own: in that 216 wide canvas the 120 wide line starts at x 48,
        // and at y 8 + 70 = 78.
        c.drawImage(b.rgba, b.width, b.height, (c.width - b.width) / 2, y);
        y += b.height;
    }
    return {c.width, c.height, std::move(c.px)};
}

// Frames run from 1 to 5, so t goes from 0.2 to 1. Over that time the radius grows from 0.39 to
// 0.95 of the frame and the opacity falls from 0.85 to 0.25.
Canvas drawPopFrame(int frame, float scale) {
    // The top-left quarter of a burst whose centre is the frame's bottom-right corner.
    int n = static_cast<int>(513 * scale);
    Canvas c(n, n);
    float t = frame / 5.0f;
    float r = n * (0.25f + 0.7f * t);
    float a = 1.0f - 0.75f * t;
    c.ring(static_cast<float>(n), static_cast<float>(n), r, n * (0.12f - 0.08f * t), {1, 1, 1, a});
    for (int i = 0; i < 5; ++i) {
        // Five dots in the middles of five 18 degree steps from 180 to 270 degrees, that is at
        // 189, 207, 225, 243 and 261. Sine and cosine are both negative there, so each dot lies up
        // and left of the corner, inside the frame.
        float ang = 3.14159265f + (i + 0.5f) * (3.14159265f / 2) / 5;
        float d = r * (0.75f + 0.3f * t);
        c.ellipse(n + std::cos(ang) * d, n + std::sin(ang) * d, n * 0.04f * (1.2f - t), n * 0.04f * (1.2f - t),
                  {1, 1, 1, a});
    }
    return c;
}

// Frames of 513 sit 515 apart with a margin of 2: three down the left column (1032 + 513 + 2 =
// 1547) and two down the right (517 + 513 + 2 = 1032). At half scale everything is cut to whole
// pixels: frames of 256 start at 1, 258 and 516, so they still do not overlap. Change a position,
// the frame size and the sheet size together.
Canvas drawPopSheet(float scale) {
    Canvas sheet(static_cast<int>(1032 * scale), static_cast<int>(1547 * scale));
    const int pos[5][2] = {{2, 2}, {2, 517}, {2, 1032}, {517, 2}, {517, 517}};
    for (int f = 0; f < 5; ++f) {
        Canvas fr = drawPopFrame(f + 1, scale);
        sheet.drawImage(fr.px, fr.width, fr.height, static_cast<int>(pos[f][0] * scale),
                        static_cast<int>(pos[f][1] * scale));
    }
    return sheet;
}

// One glow fills the square and two smaller ones off its centre make the puff uneven. Both stay
// inside the picture: the left one starts at 0.2 h and the right one ends at 1.75 h of 2 h.
Canvas drawSmoke(float scale) {
    int n = static_cast<int>(std::lround(255 * scale));
    Canvas c(n, n);
    float h = n / 2.0f;
    c.radialGlow(h, h, h, {1, 1, 1, 0.9f});
    c.radialGlow(h * 0.8f, h * 0.85f, h * 0.6f, {1, 1, 1, 0.5f});
    c.radialGlow(h * 1.2f, h * 1.1f, h * 0.55f, {1, 1, 1, 0.5f});
    return c;
}

Canvas drawLeaf(float scale) {
    int w = static_cast<int>(std::lround(120 * scale)), hgt = static_cast<int>(std::lround(54 * scale));
    Canvas c(w, hgt);
    // Pale, so that the page's green tints show.
    c.ellipse(w * 0.55f, hgt * 0.5f, w * 0.42f, hgt * 0.42f, {0.93f, 0.97f, 0.9f, 1});
    // The vein starts at 0.02 of the width while the blade starts at 0.13, so its left end sticks
    // out as the stalk. The thickness is 3.24 at full scale and 1.62 at half.
    c.line(w * 0.02f, hgt * 0.5f, w * 0.92f, hgt * 0.5f, std::max(1.0f, hgt * 0.06f), {0.7f, 0.78f, 0.65f, 1});
    return c;
}

std::string cometJson() {
    // The ordered type writes the keys in the order given here. The texture name must match the
    // picture that run() saves beside this file.
    ojson j = {{"configName", "comet"},
               {"textureFileName", "comet.png"},
               {"emitterType", 0},
               {"maxParticles", 120},
               {"duration", -1},
               {"particleLifespan", 0.9},
               {"particleLifespanVariance", 0.3},
               {"angle", 270},
               {"angleVariance", 12},
               {"speed", 220},
               {"speedVariance", 60},
               {"sourcePositionVariancex", 8},
               {"sourcePositionVariancey", 8},
               {"gravityx", 0},
               {"gravityy", 0},
               {"radialAcceleration", 0},
               {"tangentialAcceleration", 0},
               {"startParticleSize", 48},
               {"startParticleSizeVariance", 12},
               {"finishParticleSize", 8},
               {"finishParticleSizeVariance", 4},
               {"rotationStart", 0},
               {"rotationEnd", 90},
               {"startColorRed", 1},
               {"startColorGreen", 0.85},
               {"startColorBlue", 0.4},
               {"startColorAlpha", 1},
               {"startColorVarianceRed", 0},
               {"startColorVarianceGreen", 0},
               {"startColorVarianceBlue", 0},
               {"startColorVarianceAlpha", 0},
               {"finishColorRed", 1},
               {"finishColorGreen", 0.4},
               {"finishColorBlue", 0.1},
               {"finishColorAlpha", 0},
               {"blendFuncSource", 770},
               {"blendFuncDestination", 1}};
    return j.dump(1) + "\n";
}

// Keeps only keys of the form number_number and sorts them by value, so "2_1" comes before "10_1",
// which a text sort would turn round. Both the narration and the cue tables take their keys from
// here.
std::vector<std::string> narratedKeys(const std::vector<TextBlock>& blocks) {
    static const std::regex re("^[0-9]+_[0-9]+$");
    std::vector<std::string> keys;
    for (const auto& b : blocks)
        if (std::regex_match(b.key, re)) keys.push_back(b.key);
    std::sort(keys.begin(), keys.end(), [](const std::string& a, const std::string& b) {
        // std::stoi stops at the underscore, so "10_2" reads as 10 here; the part after the
        // underscore is compared only when these are equal.
        auto pa = std::stoi(a), pb = std::stoi(b);
        if (pa != pb) return pa < pb;
        return std::stoi(a.substr(a.find('_') + 1)) < std::stoi(b.substr(b.find('_') + 1));
    });
    return keys;
}

// Returns 0 when all went well, 1 for bad sources or failed jobs and 2 for wrong options. A bad
// source ends the run before any job starts, whereas a failing job is noted and the others carry
// on, so one run reports as many failures as it can.
int run(int argc, char** argv) {
    fs::path content, out, stamp;
    // hardware_concurrency() may give 0 when the count is not known, hence the lower limit of one
    // thread.
    int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    int wpm = 125;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--content") content = argv[i + 1];
        else if (a == "--out") out = argv[i + 1];
        else if (a == "--stamp") stamp = argv[i + 1];
        else if (a == "--jobs") jobs = std::max(1, std::atoi(argv[i + 1]));
        else if (a == "--wpm") wpm = std::max(60, std::atoi(argv[i + 1]));
        else {
            std::fprintf(stderr, "contentgen: unknown option %s\n", a.c_str());
            return 2;
        }
    }
    if (content.empty() || out.empty()) {
        std::fprintf(stderr, "usage: contentgen --content DIR --out DIR [--jobs N] [--stamp FILE]\n");
        return 2;
    }
    auto t0 = std::chrono::steady_clock::now();
    Errors errors;
    std::string err;
    bool ok = false;

    // Sources.
    std::string manifestText = readText(content / "art" / "manifest.tsv", ok);
    // The comma operator makes 1 the returned value, whatever fprintf gives; the checks below use
    // the same form.
    if (!ok) return std::fprintf(stderr, "contentgen: no art manifest in %s\n", content.c_str()), 1;
    auto art = readArtManifest(manifestText, err);
    if (!err.empty()) return std::fprintf(stderr, "contentgen: %s\n", err.c_str()), 1;
    setThumbLayout(readText(content / "art" / "thumbs.tsv", ok), art);
    auto textImages = readTextImages(readText(content / "art" / "textimages.tsv", ok), err);
    if (!ok || !err.empty()) return std::fprintf(stderr, "contentgen: text images: %s\n", err.c_str()), 1;
    // With exceptions turned off, a syntax error gives a discarded value instead of a throw, so
    // is_discarded() has to be tested before the value is used.
    json sounds = json::parse(readText(content / "sounds" / "sounds.json", ok), nullptr, false);
    if (!ok || sounds.is_discarded()) return std::fprintf(stderr, "contentgen: bad sounds/sounds.json\n"), 1;
    json skeletons = json::parse(readText(content / "skeletons" / "skeletons.json", ok), nullptr, false);
    if (!ok || skeletons.is_discarded()) return std::fprintf(stderr, "contentgen: bad skeletons/skeletons.json\n"), 1;
    json fonts = json::parse(readText(content / "fonts" / "fonts.json", ok), nullptr, false);
    if (!ok || fonts.is_discarded()) return std::fprintf(stderr, "contentgen: bad fonts/fonts.json\n"), 1;
    const std::string labelFont = fonts.value("labelFont", "");
    const std::string textImageFont = fonts.value("textImageFont", labelFont);

    // Every list entry must name a described file.
    std::map<std::string, json> soundFiles;
    // Keyed by file name, so a name described twice keeps its last entry. The map also gives the
    // sound jobs a fixed order.
    for (const auto& f : sounds["files"]) soundFiles[f.value("file", "")] = f;
    for (auto& [list, entries] : sounds["lists"].items())
        for (const auto& e : entries)
            if (!soundFiles.count(e.value("file", "")))
                return std::fprintf(stderr, "contentgen: list %s: clip %s names the undescribed file %s\n",
                                    list.c_str(), e.value("name", "").c_str(), e.value("file", "").c_str()),
                       1;

    std::map<std::string, std::vector<TextBlock>> textBlocks;
    std::map<std::string, std::string> textFiles;
    for (const char* lang : {"en", "fr"}) {
        // The raw text is kept beside the parsed blocks because it is later written out unchanged,
        // from the same read that the narration used.
        textFiles[lang] = readText(content / "text" / (std::string(lang) + "_text.txt"), ok);
        if (!ok) return std::fprintf(stderr, "contentgen: no %s text\n", lang), 1;
        textBlocks[lang] = parseTextFile(textFiles[lang]);
    }

    fs::create_directories(out);
    // Holds the raw narration samples between speaking and encoding. It lies outside "audio", so
    // the search for Ogg files to copy does not enter it.
    fs::path work = out / ".work";
    fs::create_directories(work);

    // Lets SDL start on a machine without a display. The hint has to be set before SDL starts its
    // video.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    TextRenderer tr;
    if (!tr.ok()) return std::fprintf(stderr, "contentgen: SDL_ttf does not start\n"), 1;

    // Nothing runs until pool.run() below. Jobs hold references to locals of this function, so
    // there must be no return between the first add() and the end of pool.run(). Loop variables
    // are captured by value, since the loops are over when the jobs run.
    Pool pool(jobs);
    std::mutex cueMutex;
    std::map<std::string, std::map<std::string, std::vector<int>>> cueTables;  // lang -> key -> cues
    std::atomic<int> interpolatedWords{0};

    // Narration first: espeak-ng runs on this one job, the encodes go to the pool.
    pool.add([&] {
        Narrator narrator;
        if (!narrator.ok()) {
            errors.add("espeak-ng does not start");
            return;
        }
        for (const char* lang : {"en", "fr"}) {
            if (!narrator.setVoice(lang, wpm)) {
                errors.add(std::string("no espeak-ng voice for ") + lang);
                continue;
            }
            for (const auto& key : narratedKeys(textBlocks[lang])) {
                // The key was taken from these same blocks, so the block is found.
                const TextBlock* b = findBlock(textBlocks[lang], key);
                auto words = layoutWords(*b);
                auto speech = speechText(words);
                Narration n;
                if (!narrator.speak(speech.text, n)) {
                    errors.add(std::string(lang) + " " + key + ": espeak-ng gave no sound");
                    continue;
                }
                normaliseNarration(n);
                auto cues = mapCues(speech, words, n.eventOffsets, n.eventMs, n.totalMs);
                // The rule is one cue for each word of the layout. A block that breaks it gets
                // neither a sound nor a row in the cue table, so the two stay in step.
                if (!cues.error.empty() || cues.cues.size() != words.size()) {
                    errors.add(std::string(lang) + " " + key + ": word cues do not match the text: " + cues.error);
                    continue;
                }
                interpolatedWords += cues.interpolated;
                {
                    std::lock_guard lock(cueMutex);
                    cueTables[lang][key] = cues.cues;
                }
                fs::path raw = work / (std::string(lang) + "_" + key + ".raw");
                // The end pointer is worked out in samples before the cast, so the range covers
                // all bytes of the samples. The raw file has no header, which is why the rate
                // travels to the encoder separately.
                writeFile(raw.string(),
                          std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(n.pcm.data()),
                                               reinterpret_cast<const uint8_t*>(n.pcm.data() + n.pcm.size())));
                int rate = n.rate;
                fs::path dst = out / "audio" / lang / (key + ".ogg");
                // Path and rate are copied because `n` and `raw` are gone by the time this runs.
                // It is added from within a running job, which keeps the pool alive until the
                // encode is done.
                pool.add([&errors, raw, rate, dst] {
                    ensureParent(dst);
                    std::string e;
                    // Encoded under a temporary name first, then passed through writeFile, which
                    // leaves an unchanged file untouched. writeM4aCopies skips names holding
                    // ".tmp.", so a leftover of a failed encode gets no copy.
                    fs::path tmp = dst.string() + ".tmp.ogg";
                    if (!encodePcmOgg(raw.string(), rate, tmp.string(), e)) {
                        errors.add(e);
                        return;
                    }
                    bool r = false;
                    std::string bytes = readText(tmp, r);
                    writeFile(dst.string(), bytes);
                    fs::remove(tmp);
                    fs::remove(raw);
                });
            }
        }
    });

    // Sounds.
    for (const auto& [file, f] : soundFiles) {
        // A streamed sound "x" goes to audio/stream/x.ogg, any other to audio/x.ogg.
        fs::path dst = out / "audio" / (f.value("stream", false) ? "stream/" : "") / (file + ".ogg");
        std::string fx = f.value("synth", "");
        const auto peak = soundPeakDb(sounds, f);
        // Tested before the job is queued: a sound without a level is reported and left out, and
        // the rest are still made.
        if (!peak) {
            errors.add("sound " + file + ": no peak level for its level class");
            continue;
        }
        pool.add([&errors, dst, fx, peakDb = *peak] {
            ensureParent(dst);
            std::string e;
            fs::path tmp = dst.string() + ".tmp.ogg";
            if (!synthesiseOgg(tmp.string(), fx, peakDb, e)) {
                errors.add(e);
                return;
            }
            bool r = false;
            writeFile(dst.string(), readText(tmp, r));
            fs::remove(tmp);
        });
    }

    // Pictures, largest first so that the threads finish together.
    std::stable_sort(art.begin(), art.end(),
                     [](const ArtEntry& a, const ArtEntry& b) { return a.width * a.height > b.width * b.height; });
    for (const auto& e : art) {
        pool.add([&, e] {
            // The half-size picture is drawn anew at scale 0.5, not shrunk from the full one.
            savePng(out / (e.path + ".png"), drawPicture(e, 1.0f, tr, labelFont), errors);
            if (e.bothSets) savePng(out / (e.path + "@2.png"), drawPicture(e, 0.5f, tr, labelFont), errors);
        });
    }
    for (const auto& ti : textImages)
        for (const char* lang : {"en", "fr"})
            pool.add([&, ti, lang] {
                // Each language is a job and a file of its own, such as text/en_NAME.png and
                // text/fr_NAME.png.
                const std::string& words = ti.text.at(lang);
                fs::path base = out / "text" / (std::string(lang) + "_" + ti.name);
                auto full = renderTextImage(ti, words, 1.0f, tr, textImageFont);
                Canvas c(full.width, full.height);
                c.px = full.rgba;
                savePng(base.string() + ".png", c, errors);
                if (ti.bothSets) {
                    auto half = renderTextImage(ti, words, 0.5f, tr, textImageFont);
                    Canvas h(half.width, half.height);
                    h.px = half.rgba;
                    savePng(base.string() + "@2.png", h, errors);
                }
            });

    // Effects pictures at their exact paths (the "@2" twins cost nothing).
    pool.add([&] {
        savePng(out / "sprites" / "pop.png", drawPopSheet(1.0f), errors);
        savePng(out / "sprites" / "pop@2.png", drawPopSheet(0.5f), errors);
    });
    pool.add([&] {
        savePng(out / "images" / "com" / "smoke.png", drawSmoke(1.0f), errors);
        savePng(out / "images" / "com" / "smoke@2.png", drawSmoke(0.5f), errors);
        savePng(out / "images" / "com" / "leaf.png", drawLeaf(1.0f), errors);
        savePng(out / "images" / "com" / "leaf@2.png", drawLeaf(0.5f), errors);
        fs::path comet = out / "presets" / "pdesigner" / "comet.json";
        ensureParent(comet);
        writeFile(comet.string(), cometJson());
        // The texture named in comet.json: a white glow that just reaches the edges of its 64
        // pixel square.
        Canvas tex(64, 64);
        tex.radialGlow(32, 32, 32, {1, 1, 1, 1});
        savePng(out / "presets" / "pdesigner" / "comet.png", tex, errors);
    });

    // Skeletons.
    for (const auto& name : skeletonNames(skeletons))
        pool.add([&, name] {
            SkeletonFiles f;
            std::string e;
            if (!buildSkeleton(skeletons, name, tr, labelFont, f, e)) {
                errors.add(e);
                return;
            }
            // One JSON file serves both sizes, while the atlas and its page exist in full and in
            // "@2" form. A skeleton that fails to build returns above, before any of its files is
            // written.
            fs::path dir = out / "rigData";
            fs::create_directories(dir);
            writeFile((dir / (name + ".json")).string(), f.json);
            writeFile((dir / (name + ".atlas")).string(), f.atlasFull);
            writeFile((dir / (name + "@2.atlas")).string(), f.atlasHalf);
            savePng(dir / (name + ".png"), f.pageFull, errors);
            savePng(dir / (name + "@2.png"), f.pageHalf, errors);
        });

    // Fonts and their licences, text files.
    pool.add([&] {
        fs::create_directories(out / "fonts");
        for (const auto& f : fonts["files"]) {
            bool r = false;
            // The source path is used as written in fonts.json. A relative one is therefore taken
            // from the working folder, not from the content folder.
            std::string bytes = readText(f.value("source", ""), r);
            if (!r) {
                errors.add("no font file " + f.value("source", ""));
                continue;
            }
            writeFile((out / "fonts" / f.value("name", "")).string(), bytes);
        }
        for (const auto& l : fonts["licences"]) {
            bool r = false;
            std::string bytes = readText(l.value("source", ""), r);
            if (!r) {
                errors.add("no licence file " + l.value("source", ""));
                continue;
            }
            writeFile((out / "fonts" / l.value("name", "")).string(), bytes);
        }
        fs::create_directories(out / "text");
        for (const auto& [lang, text] : textFiles) writeFile((out / "text" / (lang + "_text.txt")).string(), text);
        // The local web pages, as they are.
        std::error_code htmlErr;
        // A missing html folder sets the error code and ends the loop at once, so it counts as
        // having no pages. Sub-folders are not entered.
        for (fs::directory_iterator it(content / "html", htmlErr), end; !htmlErr && it != end; it.increment(htmlErr)) {
            if (!it->is_regular_file()) continue;
            bool r = false;
            std::string page = readText(it->path(), r);
            fs::create_directories(out / "html");
            if (r) writeFile((out / "html" / it->path().filename()).string(), page);
            else errors.add("cannot read " + it->path().string());
        }
    });

    // Everything below relies on this having returned: the AAC step needs the finished Ogg files,
    // and the cue tables and the error list are then read without their locks.
    pool.run();

    // AAC copies of every sound and narration, for the Apple profiles.
    for (const auto& e : writeM4aCopies(out / "audio", jobs)) errors.add(e);

    // Cue tables.
    for (const char* lang : {"en", "fr"}) {
        // The ordered type keeps the keys in narratedKeys() order; a plain json object would sort
        // them as text. Keys whose narration failed are left out.
        ojson table = ojson::object();
        for (const auto& key : narratedKeys(textBlocks[lang]))
            if (cueTables[lang].count(key)) table[key] = cueTables[lang][key];
        // One list a line keeps the file readable.
        std::string pretty = "{\n";
        bool first = true;
        for (auto& [k, v] : table.items()) {
            // The comma goes before each entry but the first, so the last line has none, as JSON
            // demands. Keys hold only digits and an underscore and need no escaping.
            if (!first) pretty += ",\n";
            first = false;
            pretty += " \"" + k + "\": " + v.dump();
        }
        pretty += "\n}\n";
        writeFile((out / "text" / (std::string("wordsync_") + lang + ".json")).string(), pretty);
    }
    std::error_code ec;
    fs::remove_all(work, ec);

    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (!errors.list.empty()) {
        // Threads report in no fixed order; sorting makes the same failures print the same way
        // each time.
        std::sort(errors.list.begin(), errors.list.end());
        for (const auto& e : errors.list) std::fprintf(stderr, "contentgen: %s\n", e.c_str());
        std::fprintf(stderr, "contentgen: %zu error(s)\n", errors.list.size());
        return 1;
    }
    // Text images count twice, once for each language; "@2" pictures are not counted.
    std::printf(
        "contentgen: %zu pictures, %zu text images, %zu skeletons, %zu sounds, 96 narrations in %.1f s "
        "(%d words timed between their neighbours)\n",
        art.size(), textImages.size() * 2, skeletonNames(skeletons).size(), soundFiles.size(), secs,
        interpolatedWords.load());
    // Reached only without errors, so a failed run leaves an earlier stamp as it was. The file is
    // rewritten on each good run, even when no asset changed.
    if (!stamp.empty()) {
        std::ofstream s(stamp, std::ios::trunc);
        s << "ok\n";
    }
    return 0;
}

}  // namespace
}  // namespace contentgen

int main(int argc, char** argv) { return contentgen::run(argc, argv); }
