// contactsheet: a sheet per page of headless screenshots of a whole read, in both
// languages, a few seconds into each part; and one sheet of the book's other views
// (language, logo, title and about pages, the page map and the settings menu open).
//
//   contactsheet --app <orbelune> --assets <asset dir> --out <dir> [--device WxH@MODEL] [--cell PIXELS]
//
// The book runs headless on the virtual clock, so the same build gives the same sheets.

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One picture to take. The time t ties the steps together: it is read from the trace run, passed
// to the screenshot run, and used again as the file name when the sheets are put together.
struct Shot {
    std::string page;   // page id
    std::string label;  // caption under the picture
    // Milliseconds on the app's clock, already cut to a whole number by partShots.
    double t = 0;
};

// Keeps a path with spaces as one word in the shell command built by runApp.
std::string quote(const std::string& s) { return "'" + s + "'"; }

// Runs the app to its end and reports whether it exited with 0. Callers quote the paths inside
// extra themselves, since it is appended as it stands. The app's own output is discarded, so the
// result is all that a caller learns.
bool runApp(const std::string& app, const std::string& assets, const std::string& device, const fs::path& script,
            const std::string& extra, bool autoplay = true) {
    // The two driver variables are set for this one command, so no display or sound device is
    // needed. The seed is the same in each run; times found in the trace run are meant to hit the
    // same moments in the screenshot run.
    std::string cmd = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + quote(app) + " --headless" +
                      (autoplay ? " --autoplay" : "") + " --seed 1 --assets " + quote(assets) + " --device " +
                      quote(device) + " --script " + quote(script.string()) + " " + extra + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// Page and part events of a trace, first showing of each only (the read starts over at the end).
std::vector<Shot> partShots(const fs::path& trace) {
    std::ifstream in(trace);
    std::string line;
    // The pattern needs the fields in the order ev, n, page, t on one line; a trace that writes
    // them in another order gives no shots.
    static const std::regex part(R"re("ev":"part".*"n":([0-9]+).*"page":"([^"]+)".*"t":([0-9.eE+-]+))re");
    struct Ev {
        std::string page;
        int n;
        double t;
    };
    std::vector<Ev> evs;
    std::set<std::pair<std::string, int>> seen;
    while (std::getline(in, line)) {
        std::smatch m;
        if (!std::regex_search(line, m, part)) continue;
        Ev e{m[2], std::stoi(m[1]), std::stod(m[3])};
        // The first repeated page and part means the read has begun again, so the scan stops there
        // instead of skipping the line. Without this, a second pass would add later times for the
        // same parts.
        if (!seen.insert({e.page, e.n}).second) break;
        evs.push_back(e);
    }
    std::vector<Shot> shots;
    for (std::size_t i = 0; i < evs.size(); ++i) {
        // The last part has no successor, so it is treated as 5000 ms long.
        double next = i + 1 < evs.size() ? evs[i + 1].t : evs[i].t + 5000;
        // Aims at 60% of the way to the next part, but between 200 and 3000 ms after the start. A
        // part at 10000 followed by one at 12000 is taken at 10000 + 1200 = 11200; with a gap of
        // 10000 ms, 60% would be 6000 and the cap gives 13000.
        double t = evs[i].t + std::min(3000.0, std::max(200.0, (next - evs[i].t) * 0.6));
        shots.push_back({evs[i].page, "part " + std::to_string(evs[i].n), static_cast<double>(static_cast<long>(t))});
    }
    return shots;
}

// Returns null for a file that does not exist, which writeSheet uses to mark a missing picture.
// The caller frees the surface.
SDL_Surface* load(const fs::path& p) { return fs::exists(p) ? IMG_Load(p.c_str()) : nullptr; }

void caption(SDL_Surface* sheet, TTF_Font* f, const std::string& text, int x, int y) {
    // Without a font the sheets are still written, only without text.
    if (!f) return;
    if (SDL_Surface* t = TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255})) {
        SDL_Rect dst{x, y, t->w, t->h};
        SDL_BlitSurface(t, nullptr, sheet, &dst);
        SDL_FreeSurface(t);
    }
}

// Rows of pictures with captions, one row per language.
bool writeSheet(const fs::path& out, const std::string& title,
                const std::vector<std::vector<std::pair<fs::path, std::string>>>& rows, int cell, TTF_Font* f) {
    // Starts at 1 so that the sheet has a usable width even when the rows are empty.
    std::size_t cols = 1;
    for (const auto& r : rows) cols = std::max(cols, r.size());
    // The first picture that loads sets the shape of the cells for the whole sheet; the others are
    // scaled to the same size.
    SDL_Surface* first = nullptr;
    for (const auto& r : rows)
        for (const auto& [p, l] : r)
            if (!first) first = load(p);
    // With no picture at all, cells fall back to 4:3. A 2048x1536 picture gives the same 0.75, so
    // a cell 480 wide is 360 high.
    double aspect = first ? static_cast<double>(first->h) / first->w : 0.75;
    if (first) SDL_FreeSurface(first);
    const int w = cell, h = static_cast<int>(cell * aspect), cap = 22, head = 30, gap = 8;
    // A gap stands before each column and after the last, and each row has its caption strip under
    // the picture. Two rows of four 480x360 cells give 4 * 488 + 8 = 1960 by 30 + 2 * 390 + 8 =
    // 818 pixels.
    SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(cols) * (w + gap) + gap,
                                                        head + static_cast<int>(rows.size()) * (h + cap + gap) + gap,
                                                        32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(sheet, nullptr, SDL_MapRGBA(sheet->format, 54, 54, 62, 255));
    caption(sheet, f, title, gap, 6);
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            // The second column and second row of 480x360 cells start at x = 8 + 488 = 496 and y =
            // 30 + 390 = 420.
            int x = gap + static_cast<int>(c) * (w + gap), y = head + static_cast<int>(r) * (h + cap + gap);
            if (SDL_Surface* img = load(rows[r][c].first)) {
                SDL_Rect dst{x, y, w, h};
                SDL_BlitScaled(img, nullptr, sheet, &dst);
                SDL_FreeSurface(img);
            } else {
                // A picture that could not be loaded becomes a red block, so the gap shows on the
                // sheet and the other cells keep their places.
                SDL_Rect dst{x, y, w, h};
                SDL_FillRect(sheet, &dst, SDL_MapRGBA(sheet->format, 140, 30, 30, 255));
            }
            caption(sheet, f, rows[r][c].second, x, y + h + 2);
        }
    bool ok = IMG_SavePNG(sheet, out.c_str()) == 0;
    SDL_FreeSurface(sheet);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::string app, assets, device = "2048x1536@iPad";
    fs::path out;
    std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    int cell = 480;
    // Options are read in pairs of name and value. An unknown name is skipped together with its
    // value, and a last argument without a partner is not looked at.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--app") app = argv[i + 1];
        else if (a == "--assets") assets = argv[i + 1];
        else if (a == "--out") out = argv[i + 1];
        else if (a == "--device") device = argv[i + 1];
        else if (a == "--cell") cell = std::max(64, std::atoi(argv[i + 1]));
        else if (a == "--font") font = argv[i + 1];
    }
    if (app.empty() || assets.empty() || out.empty()) {
        std::fprintf(stderr, "usage: contactsheet --app ORBELUNE --assets DIR --out DIR [--device WxH@MODEL]\n");
        return 2;
    }
    std::error_code ec;
    fs::create_directories(out, ec);
    fs::path work = out / "shots";
    // Pictures of an earlier run are removed first; otherwise one could stand in for a shot that
    // this run failed to take.
    fs::remove_all(work, ec);
    const std::vector<std::string> langs = {"en", "fr"};
    std::map<std::string, std::vector<Shot>> shots;  // lang -> shots
    std::vector<std::string> pageOrder;
    std::map<std::string, std::string> failures;
    // Does all the work for one language in its own directory, so the two threads do not write to
    // the same files. It first runs the read to learn the times, then runs it again to take the
    // pictures. A failure is left as text for the main thread to print after the join.
    auto readOne = [&](const std::string& lang, std::vector<Shot>& s, std::string& failure) {
        fs::path dir = work / lang;
        fs::create_directories(dir, ec);
        fs::path script = dir / "read.script";
        // The temporary stream is closed at the end of this statement, so the script is complete
        // on disk before the app is started.
        std::ofstream(script) << "0 set lang " << lang << "\n";
        fs::path trace = dir / "trace.jsonl";
        if (!runApp(app, assets, device, script, "--until 420000 --trace " + quote(trace.string()))) {
            failure = "the " + lang + " read did not run";
            return;
        }
        s = partShots(trace);
        if (s.empty()) {
            failure = "the " + lang + " read showed no page";
            return;
        }
        std::string times;
        // Builds the comma separated list for --shot-at, such as 1200,4500. The same whole
        // milliseconds name the files that are looked up later.
        for (const auto& x : s) times += (times.empty() ? "" : ",") + std::to_string(static_cast<long>(x.t));
        if (!runApp(app, assets, device, script, "--shot-at " + times + " --shots " + quote(dir.string()))) {
            failure = "the " + lang + " screenshots were not taken";
            return;
        }
        // The other views: the page map and the settings menu open on story page 3, the about page.
        fs::path views = dir / "views.script";
        // Takes the first shot of page 3 as the moment to open the menus; if the read never showed
        // that page, 30000 ms is used.
        double p3 = 0;
        for (const auto& x : s)
            if (x.page == "3") {
                p3 = x.t;
                break;
            }
        long a = static_cast<long>(p3 > 0 ? p3 : 30000);
        // The times are offsets from a, with a pause between each tap and its picture. With a =
        // 30000 the map is tapped open at 30000, pictured at 32500 and tapped again at 32600,
        // before the settings button is tapped at 35000.
        std::ofstream(views) << "0 set lang " << lang << "\n"
                             << a << " tap-name btn\n"
                             << a + 2500 << " shot " << (dir / "view_map.png").string() << "\n"
                             << a + 2600 << " tap-name btn\n"
                             << a + 5000 << " tap-name nav_btn\n"
                             << a + 7000 << " shot " << (dir / "view_settings.png").string() << "\n"
                             << a + 7100 << " page about\n"
                             << a + 11000 << " shot " << (dir / "view_about.png").string() << "\n";
        // The result is not checked here or below: a view that was not taken shows as a red cell
        // and does not stop the sheets.
        runApp(app, assets, device, views, "--until " + std::to_string(a + 11100));
        // The language page as it waits for a tap.
        fs::path langPage = dir / "lang.script";
        std::ofstream(langPage) << "0 set lang " << lang << "\n3000 shot " << (dir / "view_lang.png").string() << "\n";
        // Autoplay is off for this run, so that nothing taps the page away before the picture at
        // 3000 ms.
        runApp(app, assets, device, langPage, "--until 3100", false);
    };
    // The two languages read at the same time, each in its own process.
    for (const auto& lang : langs) {
        // Both map entries are made before a thread starts, so the lookups below insert nothing.
        // References to map elements stay valid, which the threads rely on.
        shots[lang];
        failures[lang];
    }
    {
        std::vector<std::thread> readers;
        for (const auto& lang : langs)
            readers.emplace_back(readOne, lang, std::ref(shots[lang]), std::ref(failures[lang]));
        // The results are read only after both threads have ended, so they need no lock.
        for (auto& t : readers) t.join();
    }
    for (const auto& lang : langs) {
        if (!failures[lang].empty()) {
            std::fprintf(stderr, "contactsheet: %s\n", failures[lang].c_str());
            return 1;
        }
        // Pages keep the order in which they first appear, English first; a page seen only in
        // French comes after those.
        for (const auto& x : shots[lang])
            if (std::find(pageOrder.begin(), pageOrder.end(), x.page) == pageOrder.end()) pageOrder.push_back(x.page);
    }

    IMG_Init(IMG_INIT_PNG);
    TTF_Init();
    TTF_Font* f = TTF_OpenFont(font.c_str(), 15);
    int written = 0;
    for (const auto& page : pageOrder) {
        std::vector<std::vector<std::pair<fs::path, std::string>>> rows;
        for (const auto& lang : langs) {
            std::vector<std::pair<fs::path, std::string>> row;
            for (const auto& x : shots[lang])
                if (x.page == page)
                    row.push_back({work / lang / (std::to_string(static_cast<long>(x.t)) + ".png"),
                                   lang + ", " + x.label + ", " + std::to_string(static_cast<long>(x.t)) + " ms"});
            // The row is added even when it is empty, so the first row stays English and the
            // second French.
            rows.push_back(row);
        }
        std::string name = "page_" + page + ".png";
        if (writeSheet(out / name, "page " + page + " (" + device + ")", rows, cell, f)) ++written;
    }
    std::vector<std::vector<std::pair<fs::path, std::string>>> rows;
    for (const auto& lang : langs)
        rows.push_back({{work / lang / "view_lang.png", lang + ", language page"},
                        {work / lang / "view_map.png", lang + ", page map open"},
                        {work / lang / "view_settings.png", lang + ", settings menu open"},
                        {work / lang / "view_about.png", lang + ", about page"}});
    if (writeSheet(out / "views.png", "views (" + device + ")", rows, cell, f)) ++written;
    if (f) TTF_CloseFont(f);
    TTF_Quit();
    IMG_Quit();
    std::printf("contactsheet: %d sheets in %s\n", written, out.c_str());
    // One sheet written is enough for success; sheets that could not be saved only lower the
    // printed count.
    return written > 0 ? 0 : 1;
}
