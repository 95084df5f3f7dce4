// A hostile reader for the headless book, seeded so that every run can be repeated.
//
//   monkey script --seed N [--ms T] [--lang en|fr] [--jumps] [--width W --height H]
//       prints a script of random input: touch gestures with several touch ids at once
//       (and stray phases no gesture began), tilts, orientation flips, resume events and
//       `set` toggles of narration, text and language; with --jumps, page jumps and taps
//       on the corner buttons (the page map, the settings menu) too.
//       Without --jumps no touch lands on the two corner buttons, so that the reader
//       never leaves the story through the GUI and autoplay can read it to the end.
//   monkey damage DIR KIND
//       damages every file under DIR: KIND is missing, empty, truncated, garbage or
//       wrong-format (each file replaced by the bytes of a file of another kind).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The standard fixes mt19937_64's output, so scripts are the same everywhere.
struct Rng {
    explicit Rng(uint64_t seed) : g(seed) {}
    double unit() { return double(g() >> 11) * 0x1.0p-53; }
    double real(double lo, double hi) { return lo + (hi - lo) * unit(); }
    int below(int n) { return int(unit() * n); }
    bool chance(double p) { return unit() < p; }
    std::mt19937_64 g;
};

struct ScriptOptions {
    uint64_t seed = 1;
    double ms = 120000;
    std::string lang = "en";
    bool jumps = false;
    double width = 2048, height = 1536;
};

std::string num(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.1f", v);
    return b;
}

int script(const ScriptOptions& o) {
    Rng r(o.seed);
    struct Line {
        double t;
        std::string cmd;
    };
    std::vector<Line> out;
    auto add = [&](double t, const std::string& cmd) { out.push_back({t, cmd}); };
    add(0, "set lang " + o.lang);
    // A point anywhere on the screen, except on the corner buttons when the run must
    // stay in the story.
    auto point = [&](double& x, double& y) {
        const double corner = 320;
        do {
            x = r.real(0, o.width);
            y = r.real(0, o.height);
        } while (!o.jumps && y < corner && (x < corner || x > o.width - corner));
    };
    // The touch ids that are down, and until when.
    std::vector<double> busyUntil(4, -1);
    static const char* const kPages[] = {"lang", "logo", "title", "about", "1",  "2",  "3",  "4",
                                         "5",    "6",    "7",     "8",     "9",  "10", "11", "12",
                                         "13",   "14",   "15",    "16",    "17", "18", "19", "20"};
    for (double t = r.real(200, 800); t < o.ms; t += r.real(150, 1500)) {
        const double k = r.unit();
        if (k < 0.55) {  // a gesture: began, some moves, ended (or cancelled)
            int id = -1;
            for (int i = 0; i < 4 && id < 0; ++i)
                if (busyUntil[size_t(i)] < t) id = i;
            if (id < 0) continue;
            double x, y;
            point(x, y);
            add(t, "touch began " + num(x) + " " + num(y) + " " + std::to_string(id));
            double u = t;
            const int moves = r.below(9);
            for (int m = 0; m < moves; ++m) {
                u += r.real(10, 120);
                double dx = r.real(-150, 150), dy = r.real(-150, 150);
                x = std::min(std::max(x + dx, 0.0), o.width);
                y = std::min(std::max(y + dy, 0.0), o.height);
                if (!o.jumps && y < 320 && (x < 320 || x > o.width - 320)) y = 320 + r.real(0, 100);
                add(u, "touch moved " + num(x) + " " + num(y) + " " + std::to_string(id));
            }
            u += r.real(10, 400);
            add(u, std::string("touch ") + (r.chance(0.1) ? "cancelled " : "ended ") + num(x) + " " + num(y) + " " +
                       std::to_string(id));
            busyUntil[size_t(id)] = u;
        } else if (k < 0.62) {  // a phase that no gesture began
            static const char* const kPhases[] = {"moved", "ended", "cancelled", "began"};
            double x, y;
            point(x, y);
            add(t, std::string("touch ") + kPhases[r.below(4)] + " " + num(x) + " " + num(y) + " " +
                       std::to_string(4 + r.below(3)));
        } else if (k < 0.72) {
            add(t, "tilt " + num(r.real(-1, 1)) + " " + num(r.real(-1, 1)) + " " + num(r.real(-1, 1)));
        } else if (k < 0.77) {
            add(t, std::string("orientation ") + (r.chance(0.5) ? "landscapeLeft" : "landscapeRight"));
        } else if (k < 0.82) {
            add(t, "resume");
        } else if (k < 0.92) {
            static const char* const kFields[] = {"isVoOn", "isTextOn", "lang"};
            const int f = r.below(3);
            const bool on = r.chance(0.5);
            add(t, std::string("set ") + kFields[f] + " " + (f == 2 ? (on ? "en" : "fr") : (on ? "true" : "false")));
        } else if (o.jumps && k < 0.96) {
            add(t, std::string("page ") + kPages[r.below(int(std::size(kPages)))]);
        } else if (o.jumps) {  // a tap on a corner button: the page map or the settings menu
            const double x = r.chance(0.5) ? r.real(0, 200) : r.real(o.width - 200, o.width), y = r.real(0, 200);
            add(t, "touch began " + num(x) + " " + num(y) + " 3");
            add(t + r.real(20, 200), "touch ended " + num(x) + " " + num(y) + " 3");
            busyUntil[3] = std::max(busyUntil[3], t + 200);
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const Line& a, const Line& b) { return a.t < b.t; });
    std::printf("# monkey script, seed %llu\n", static_cast<unsigned long long>(o.seed));
    for (auto& l : out) std::printf("%.3f %s\n", l.t, l.cmd.c_str());
    return 0;
}

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeAll(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// The bytes of a file of another kind than `p`: a WAV header for an image, a PNG header
// for anything else.
std::string otherFormat(const fs::path& p) {
    const std::string ext = p.extension().string();
    if (ext == ".png" || ext == ".jpg")
        return std::string(
            "RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x40\x1f\0\0\x01\0\x08\0data\0\0\0\0", 44);
    std::string b = "\x89PNG\r\n\x1a\n";
    b += std::string("\0\0\0\x0dIHDR\0\0\0\x40\0\0\0\x40\x08\x06\0\0\0\0\0\0\0", 25);
    return b;
}

int damage(const fs::path& dir, const std::string& kind) {
    if (kind != "missing" && kind != "empty" && kind != "truncated" && kind != "garbage" && kind != "wrong-format") {
        std::cerr << "monkey: unknown damage '" << kind << "'\n";
        return 2;
    }
    std::vector<fs::path> files;
    for (auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) files.push_back(e.path());
    Rng r(files.size());
    for (auto& f : files) {
        if (kind == "missing") {
            fs::remove(f);
        } else if (kind == "empty") {
            writeAll(f, "");
        } else if (kind == "truncated") {
            std::string b = readAll(f);
            writeAll(f, b.substr(0, b.size() / 2));
        } else if (kind == "garbage") {
            std::string b(std::max<size_t>(fs::file_size(f), 64), '\0');
            for (auto& c : b) c = char(r.below(256));
            writeAll(f, b);
        } else {
            writeAll(f, otherFormat(f));
        }
    }
    std::printf("%zu files %s\n", files.size(), kind.c_str());
    return 0;
}

int usage() {
    std::cerr << "usage: monkey script --seed N [--ms T] [--lang en|fr] [--jumps] [--width W --height H]\n"
                 "       monkey damage DIR missing|empty|truncated|garbage|wrong-format\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> a(argv + 1, argv + argc);
    if (a.empty()) return usage();
    if (a[0] == "damage") return a.size() == 3 ? damage(a[1], a[2]) : usage();
    if (a[0] != "script") return usage();
    ScriptOptions o;
    try {
        for (size_t i = 1; i < a.size(); ++i) {
            auto value = [&]() -> const std::string& {
                if (i + 1 >= a.size()) throw std::invalid_argument(a[i]);
                return a[++i];
            };
            if (a[i] == "--seed") o.seed = std::stoull(value());
            else if (a[i] == "--ms") o.ms = std::stod(value());
            else if (a[i] == "--lang") o.lang = value();
            else if (a[i] == "--jumps") o.jumps = true;
            else if (a[i] == "--width") o.width = std::stod(value());
            else if (a[i] == "--height") o.height = std::stod(value());
            else return usage();
        }
    } catch (const std::exception&) {
        return usage();
    }
    return script(o);
}
