#pragma once
// The music and sound scripts of the pages: for each page id and part number, one
// function that starts, stops, fades and chains clips of the sound player. The part
// player runs the script of the current page and part on its own 0 ms timer:
//
//     if (const ScriptFn* s = book.audio_playlist->script(gal.pageCur, n)) (*s)();
//
// The scripts carry music from one page into the next: a page starts a clip that its
// sound list flags globalList; the script of a following page tests whether that clip
// still plays, starts it only if not, and demotes it so that it ends at the next page
// change.
//
// Everything a script leaves behind (a timer, a completion that chains the next clip, a
// per-frame wait) belongs to the visit of the page that ran it. dispose() (called by the
// page cycle at every page change) ends the visit: from then on none of those steps runs,
// also not when the same page is built again at once (a settings switch, a resume), so a
// rebuilt page never runs a second chain beside its own.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "book/framework/audio_player.h"
#include "book/framework/page_module.h"
#include "engine/include/engine/events.h"
#include "engine/include/engine/scope.h"

namespace book {

class Book;
class Gal;

using ScriptFn = std::function<void()>;

class AudioPlaylist {
public:
    explicit AudioPlaylist(Book& b);
    ~AudioPlaylist();
    AudioPlaylist(const AudioPlaylist&) = delete;
    AudioPlaylist& operator=(const AudioPlaylist&) = delete;

    // page id -> part number -> script. A page or part without an entry has no script.
    std::map<PageId, std::map<int, ScriptFn>> part;

    // The script of a page and part, or null.
    const ScriptFn* script(const PageId& page, int n) const;

    // The page change: ends the visit of the page being left (its pending steps, chains
    // and per-frame wait stop here).
    void dispose();

    // State, for tests.
    int visits() const { return visits_; }               // page changes seen so far
    bool waiting() const { return waitListener_ != 0; }  // story page 16's per-frame wait is installed

private:
    // Runs fn only while the visit that made the wrapper goes on.
    std::function<void()> inVisit(std::function<void()> fn);
    void endVisit();

    AudioPlayer& player() const;
    Gal& gal() const;

    // The script steps.
    void play(const PlayOptions& o);
    void stop(const std::string& name);
    bool idle(const std::string& name) const;  // the clip holds no playing channel
    void fade(const std::string& name, double vol, double time = 1000);
    void demote(const NameArg& names);
    void timer(const std::string& name, double ms, std::function<void()> fn, int iterations = 1);

    // The chains.
    struct MeloRun;
    struct ThemeRun;
    struct BleepRun;
    void melodyStep(const std::shared_ptr<MeloRun>& run);
    void machineStep(const std::shared_ptr<int>& count);
    void alternate(const std::string& name);
    void themeLink(const std::shared_ptr<ThemeRun>& run);
    void startThemeWait();
    void bleepTick(const std::shared_ptr<BleepRun>& run);

    void buildFrontPages();
    void buildPages1to10();
    void buildPages11to20();

    Book& book_;
    engine::Scope visit_;  // one scope per page visit; dispose() opens the next
    int visits_ = 0;
    engine::ListenerId waitListener_ = 0;
};

}  // namespace book
