#include "tools/contentgen/m4a.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "tools/contentgen/audio.h"
#include "tools/contentgen/canvas.h"

namespace fs = std::filesystem;

namespace contentgen {

namespace {

bool encodeM4a(const fs::path& ogg, const fs::path& m4a, std::string& error) {
    // sox decodes the Ogg file to exactly its length (its last granule); ffmpeg's own Vorbis
    // reading may keep the padding of the last packet.
    fs::path wav = m4a.string() + ".wav";
    if (!runProgram({"sox", "-R", "-V1", ogg.string(), wav.string()}, error)) return false;
    // The mp4 muxer and the AAC encoder in bit-exact mode write no version strings and no
    // creation times; without metadata and chapters the copy holds the sound only.
    bool ok = runProgram(
        {"ffmpeg",     "-nostdin", "-v",    "error",         "-y",        "-threads",      "1",         "-i",
         wav.string(), "-map",     "0:a:0", "-map_metadata", "-1",        "-map_chapters", "-1",        "-c:a",
         "aac",        "-b:a",     "96k",   "-fflags",       "+bitexact", "-flags:a",      "+bitexact", "-movflags",
         "+faststart", "-f",       "mp4",   m4a.string()},
        error);
    std::error_code ec;
    fs::remove(wav, ec);
    return ok;
}

}  // namespace

std::vector<std::string> writeM4aCopies(const fs::path& dir, int jobs) {
    std::vector<fs::path> oggs;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".ogg" &&
            it->path().string().find(".tmp.") == std::string::npos)
            oggs.push_back(it->path());
    // Longest first, so that the threads finish together.
    std::sort(oggs.begin(), oggs.end(), [](const fs::path& a, const fs::path& b) {
        std::error_code e;
        auto sa = fs::file_size(a, e), sb = fs::file_size(b, e);
        return sa != sb ? sa > sb : a < b;
    });

    std::vector<std::string> errors;
    std::mutex m;
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next++) < oggs.size();) {
            fs::path dst = oggs[i];
            dst.replace_extension(".m4a");
            fs::path tmp = dst.string() + ".tmp.m4a";
            std::string e;
            if (!encodeM4a(oggs[i], tmp, e)) {
                std::lock_guard lock(m);
                errors.push_back(e);
                continue;
            }
            std::ifstream in(tmp, std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            in.close();
            writeFile(dst.string(), bytes);  // leaves an unchanged file untouched
            fs::remove(tmp, ec);
        }
    };
    std::vector<std::thread> ts;
    for (int t = 0; t < std::max(1, jobs); ++t) ts.emplace_back(work);
    for (auto& t : ts) t.join();
    return errors;
}

}  // namespace contentgen
