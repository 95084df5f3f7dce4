/*
 * Fills a table of sound scripts, one closure per page and part, and supplies the small steps and
 * self-continuing chains they are written in. Running a script starts clips at once and leaves
 * later work in timers, clip completions or a frame listener, which are tied to the current visit
 * scope. Chains that count keep their state in a shared_ptr captured by their callbacks, so a new
 * run starts from fresh values. To continue earlier music, a script asks the player whether the
 * clip still sounds. The player and Gal are fetched from the book on use, so both must be set
 * before a script runs.
 */
#include "book/framework/audio_playlist.h"

#include "book/book.h"
#include "book/framework/gal.h"
#include "engine/include/engine/engine.h"

namespace book {

namespace {

const LoopOption kLoop = true;

}  // namespace

// Page 3's melody: melody number m and bed number b, fresh for every run of the part.
struct AudioPlaylist::MeloRun {
    // Goes 1, 2, 3, 4 and back to 1.
    int m = 1;
    // Worked out anew from m in every step, before its first use.
    int b = 1;
};

// The theme pairs of pages 15 and 16: the page they run on, the current clip, the count.
struct AudioPlaylist::ThemeRun {
    PageId page{};
    int clip = 1;
    // Starts at 0 because themeLink raises it before playing; the first play is number 1.
    int count = 0;
};

// Page 19's bleep countdown.
struct AudioPlaylist::BleepRun {
    // One step above the first volume heard: 0.7 - 0.05 = 0.65.
    double v = 0.7;
    // Turns false with the last bleep, so later ticks of the repeating timer do nothing.
    bool runs = true;
};

// The scripts capture this, so they are tied to the address of this one object.
AudioPlaylist::AudioPlaylist(Book& b) : book_(b), visit_(b.eng) {
    buildFrontPages();
    buildPages1to10();
    buildPages11to20();
}

// Pending callbacks hold a raw this; ending the visit keeps them from running after the object is
// gone.
AudioPlaylist::~AudioPlaylist() { endVisit(); }

// Looks up with find, since operator[] would insert empty entries for unknown pages. An entry
// holding an empty function also gives null. The pointer leads into the map itself, so it holds
// only while that entry exists.
const ScriptFn* AudioPlaylist::script(const PageId& page, int n) const {
    auto p = part.find(page);
    if (p == part.end()) return nullptr;
    auto s = p->second.find(n);
    if (s == p->second.end() || !s->second) return nullptr;
    return &s->second;
}

// The old scope must end before the new one replaces it. Callbacks guarded by the old scope stay
// dead, while scripts run after this call bind to the new one.
void AudioPlaylist::dispose() {
    endVisit();
    ++visits_;
    visit_ = engine::Scope(book_.eng);
}

// The id is cleared by hand because the scope removes the listener without touching this field. A
// stale id would keep waiting() true and make startThemeWait remove a listener that is already
// gone.
void AudioPlaylist::endVisit() {
    visit_.end();  // the wait listener and every link of the visit go
    waitListener_ = 0;
}

// The wrapper belongs to the scope that is current when it is made, not when it is called. An
// empty fn is accepted and does nothing.
std::function<void()> AudioPlaylist::inVisit(std::function<void()> fn) {
    return visit_.guard([fn = std::move(fn)] {
        if (fn) fn();
    });
}

AudioPlayer& AudioPlaylist::player() const { return *book_.audio; }
Gal& AudioPlaylist::gal() const { return *book_.gal; }

// ---------------------------------------------------------------------------
// Steps

void AudioPlaylist::play(const PlayOptions& o) { player().play(o); }

void AudioPlaylist::stop(const std::string& name) { player().stop({.name = name}); }

bool AudioPlaylist::idle(const std::string& name) const { return !player().isChannelPlaying({.name = name}); }

void AudioPlaylist::fade(const std::string& name, double vol, double time) {
    player().fade({.name = name, .vol = vol, .time = time});
}

void AudioPlaylist::demote(const NameArg& names) { player().globalToLocal(names); }

// Wraps fn itself, so callers pass a plain lambda. play() does not do this for onComplete: a
// completion that continues a chain has to be wrapped in inVisit by its caller.
void AudioPlaylist::timer(const std::string& name, double ms, std::function<void()> fn, int iterations) {
    gal().timer(name, ms, inVisit(std::move(fn)), iterations);
}

// ---------------------------------------------------------------------------
// Chains. Every link runs through inVisit: a link that comes due after its page was
// left (or built again) does nothing.

// One step of page 3's melody: the melody clip (while the melody goes on), its bed clip,
// the next melody number.
void AudioPlaylist::melodyStep(const std::shared_ptr<MeloRun>& run) {
    // Two completions are armed, but the melo flag decides which continues the chain. While it is
    // true the melody clip's end takes the next step and the bed's end does nothing; once it is
    // false the bed's end takes over and only beds are played.
    Gal& g = gal();
    if (g.melo.value_or(false)) {
        play({.name = "melo" + std::to_string(run->m), .vol = 0.6, .onComplete = inVisit([this, run] {
                                                                       // The flag is read again when the clip ends, since
                                                                       // part 3 may have cleared it meanwhile. The number
                                                                       // then goes back to 1 and this side of the chain
                                                                       // stops.
                                                                       if (gal().melo.value_or(false)) melodyStep(run);
                                                                       else run->m = 1;
                                                                   })});
    }
    // Melodies 1 and 2 lie over sound1, melodies 3 and 4 over sound2.
    run->b = run->m >= 3 ? 2 : 1;
    play({.name = "sound" + std::to_string(run->b), .onComplete = inVisit([this, run] {
                                                        if (!gal().melo.value_or(false)) melodyStep(run);
                                                    })});
    // The completions share this run, so they see the number already moved on: after melo1 it is
    // 2, after melo4 it wraps to 1.
    run->m = run->m + 1;
    if (run->m == 5) run->m = 1;
}

// One cycle of page 6's machine: "call" with every other machine sound, from the first.
void AudioPlaylist::machineStep(const std::shared_ptr<int>& count) {
    // The count goes 1, 0, 1, 0: the first cycle has the call, the second only the machine, the
    // third the call again.
    int& c = *count;
    c = c + 1;
    if (c == 1) play({.name = "call", .fadeIn = 1000});
    if (c == 2) c = 0;
    // The next cycle starts 1000 ms after the machine clip ends, so the clip must not loop here.
    // Both the completion and the timer callback are guarded, the latter inside timer().
    play({.name = "machine", .vol = 0.5, .onComplete = inVisit([this, count] {
                                             timer("wait", 1000, [this, count] { machineStep(count); });
                                         })});
}

// Page 14: "grevok2" and "grevok1" in turn, each once, each at the other's natural end.
void AudioPlaylist::alternate(const std::string& name) {
    // Any name other than "grevok2" leads back to "grevok2", so the chain settles into the pair
    // whatever it is started with.
    const std::string next = name == "grevok2" ? "grevok1" : "grevok2";
    play({.name = name, .onComplete = inVisit([this, next] { alternate(next); })});
}

// One link of the theme pairs: two plays of one clip, then two of the other.
void AudioPlaylist::themeLink(const std::shared_ptr<ThemeRun>& run) {
    // Ends the chain when another page is current, in addition to the visit guard on the
    // completion.
    if (gal().pageCur != run->page) return;
    // The page fixes the leading clip: page 15 plays 1, 1, 2, 2, 1, 1 and page 16 plays 2, 2, 1,
    // 1, 2, 2. The starting clip in the run must agree with this choice, because the first two
    // links do not set it.
    const int first = run->page == "15" ? 1 : 2;
    const int second = 3 - first;
    run->count = run->count + 1;
    if (run->count == 3) run->clip = second;
    // The fifth play is also the first of the next round, so the count restarts at 1 and not 0.
    // With 0 the leading clip would be played three times.
    if (run->count == 5) {
        run->clip = first;
        run->count = 1;
    }
    play({.name = "theme16_" + std::to_string(run->clip), .onComplete = inVisit([this, run] { themeLink(run); })});
}

// Story page 16: on the first frame on which neither theme clip plays (the one carried
// from page 15 has ended, or none came), the page's own pairs begin.
void AudioPlaylist::startThemeWait() {
    // Running the script twice in one visit must not leave two waits, which would start two
    // chains.
    if (waitListener_) book_.eng.events.removeFrameListener(waitListener_);
    // The clip carried from page 15 cannot continue the chain by itself: its completion belongs to
    // the visit that has ended. Polling the player covers both that clip and the case where
    // nothing was carried over.
    auto check = inVisit([this] {
        if (!idle("theme16_1") || !idle("theme16_2")) return;
        // The wait is taken down before the chain starts; otherwise a later gap between clips
        // could start a second chain.
        book_.eng.events.removeFrameListener(waitListener_);
        waitListener_ = 0;
        if (gal().pageCur != "16") return;
        // Clip 2 with count 0 matches the leading clip that themeLink picks for page 16.
        themeLink(std::make_shared<ThemeRun>(ThemeRun{.page = "16", .clip = 2, .count = 0}));
    });
    waitListener_ = book_.eng.events.addFrameListener([check](const engine::FrameEvent&) { check(); }, visit_);
}

// One tick of page 19's countdown: 0.65, 0.60 ... 0.15, then one bleep at 0 that ends it.
void AudioPlaylist::bleepTick(const std::shared_ptr<BleepRun>& run) {
    if (!run->runs) return;
    run->v = run->v - 0.05;
    // The twelfth tick brings v to about 0.10, and the rounding of the repeated subtraction leaves
    // it just below 0.1. That tick is therefore the one set to 0.
    if (run->v < 0.1) {
        run->v = 0;
        run->runs = false;
    }
    play({.name = "bleep", .vol = run->v});
}

// ---------------------------------------------------------------------------
// The scripts

void AudioPlaylist::buildFrontPages() {
    part["logo"][1] = [this] { play({.name = "logo"}); };
    part["title"][1] = [this] {
        play({.name = "wingsIn"});
        play({.name = "wingsIn"});
        play({.name = "title", .loop = kLoop, .fadeIn = 1000});
        play({.name = "forest", .vol = 0.1, .loop = kLoop});
    };
}

void AudioPlaylist::buildPages1to10() {
    // 1: the creature's roar; then the title theme, carried into page 2.
    part["1"][1] = [this] {
        play({.name = "stab"});
        play({.name = "magma", .vol = 0.25, .loop = kLoop, .delay = 500});
        play({.name = "roar", .loop = kLoop, .delay = 500});
    };
    // The loops of part 1 have no end of their own, so they are stopped here by name.
    part["1"][2] = [this] {
        stop("magma");
        stop("roar");
        play({.name = "title", .vol = 1, .loop = kLoop, .fadeIn = 1000});
    };

    // 2
    part["2"][1] = [this] {
        // Starts the title only when it was not carried over, as when the page is opened directly;
        // a second start would double it.
        if (idle("title")) play({.name = "title", .vol = 0.75, .loop = kLoop});
        demote("title");
    };
    // An empty lambda still counts as a script: script() returns a pointer for it, unlike for a
    // part without an entry.
    part["2"][2] = [] {};
    part["2"][3] = [this] {
        // The title is silent 11 s after this part starts: 1 s of waiting and 10 s of fading,
        // while the ambience rises during the first 6 s.
        timer("beats", 1000, [this] { fade("title", 0, 10000); });
        play({.name = "amb", .vol = 0.6, .loop = kLoop, .fadeIn = 6000});
    };
    part["2"][4] = [this] { play({.name = "swish"}); };
    part["2"][5] = [this] { stop("amb"); };

    // 3: theme and forest, the melody, then the creature's call.
    part["3"][1] = [this] {
        play({.name = "theme"});
        play({.name = "forest", .channel = 21, .vol = 0.5, .loop = kLoop, .fadeIn = 500});
    };
    part["3"][2] = [this] {
        // Must be set before the first step, which reads it to decide whether a melody clip is
        // played.
        gal().melo = true;
        melodyStep(std::make_shared<MeloRun>());
    };
    part["3"][3] = [this] {
        stop("forest");
        play({.name = "call"});
        play({.name = "skerrin", .vol = 0.6, .loop = kLoop, .fadeIn = 3000});
        // Repeats the call every 4 s after the immediate one above, until the visit ends.
        timer(
            "call", 4000, [this] { play({.name = "call"}); }, -1);
        // Does not cut the melody clip now playing. Its completion finds the flag false, and the
        // beds go on without a melody.
        gal().melo = false;
    };

    // 4
    part["4"][1] = [this] {
        demote("call");
        play({.name = "forest"});
        if (idle("skerrin")) play({.name = "skerrin", .vol = 0.6, .loop = kLoop, .fadeIn = 1000});
        timer("fadeOut", 4000, [this] { fade("skerrin", 0, 3000); });
        play({.name = "beat1", .vol = 0.7, .loop = kLoop, .fadeIn = 4000});
        // Runs silently from the same moment as beat1, so part 2 only has to raise its volume and
        // the two loops keep their relative timing.
        play({.name = "beat2", .vol = 0, .loop = kLoop});
    };
    part["4"][2] = [this] { fade("beat2", 0.3, 2000); };
    part["4"][3] = [this] { fade("skerrin", 0.6, 3000); };

    // 5
    part["5"][1] = [this] {
        play({.name = "forest", .vol = 0.5, .loop = kLoop, .fadeIn = 500});
        if (idle("skerrin")) play({.name = "skerrin", .vol = 0.6, .loop = kLoop, .fadeIn = 1000});
        timer("fadeOut", 4000, [this] { fade("skerrin", 0, 3000); });
        demote("skerrin");
    };

    // 6
    part["6"][1] = [this] {
        if (idle("forest")) play({.name = "forest", .vol = 0.6, .loop = kLoop, .fadeIn = 1000});
        demote(std::vector<std::string>{"forest", "amb_forest1"});
    };
    part["6"][2] = [this] {
        play({.name = "breaking", .loop = kLoop});
        // A new counter at 0 makes the first cycle one with the call.
        machineStep(std::make_shared<int>(0));
    };

    // 7
    part["7"][1] = [this] {
        play({.name = "machine", .vol = 0.5, .loop = kLoop});
        play({.name = "rats", .vol = 0.5, .loop = kLoop});
        play({.name = "theme", .loop = kLoop, .fadeIn = 1000});
    };
    part["7"][2] = [this] {
        play({.name = "claw"});
        play({.name = "tree"});
    };

    // 8
    part["8"][1] = [this] {
        play({.name = "machineIn"});
        if (idle("machine")) play({.name = "machine", .loop = kLoop, .fadeIn = 1000});
        if (idle("theme")) play({.name = "theme", .loop = kLoop, .fadeIn = 1000});
        demote("theme");
    };
    part["8"][2] = [this] {
        if (idle("rats")) play({.name = "rats", .vol = 0.5, .loop = kLoop, .fadeIn = 4000});
    };

    // 9
    part["9"][1] = [this] {
        play({.name = "stab"});
        play({.name = "grevok1", .loop = kLoop});
        play({.name = "theme", .loop = kLoop, .fadeIn = 1000});
        if (idle("machine")) play({.name = "machine", .vol = 0.5, .loop = kLoop, .fadeIn = 1000});
        // By then the 1 s fade-in of a machine loop started just above is over, so the two volume
        // changes do not overlap. The fade uses the default time of 1000 ms.
        timer("machineFade", 1000, [this] { fade("machine", 0.4); });
        demote("machine");
    };
    part["9"][2] = [this] {
        stop("grevok1");
        play({.name = "grevok2", .vol = 0.6, .loop = kLoop});
        play({.name = "rats", .vol = 0.5, .loop = kLoop, .fadeIn = 4000});
        play({.name = "gloop"});
    };
    part["9"][3] = [this] {
        play({.name = "splat"});
        stop("grevok2");
        play({.name = "grevok3", .vol = 0.6});
        // The grevok1 loop stopped in part 2 comes back 1 s after grevok3 starts.
        timer("grevok3", 1000, [this] { play({.name = "grevok1", .loop = kLoop}); });
        stop("rats");
        stop("machine");
    };

    // 10
    part["10"][1] = [this] {
        if (idle("theme")) play({.name = "theme", .loop = kLoop, .fadeIn = 1000});
        demote("theme");
        timer("next", 2000, [this] { fade("theme", 0, 10000); });
        play({.name = "rats1", .loop = kLoop});
        play({.name = "mIdle", .vol = 0.5, .loop = kLoop});
    };
    part["10"][2] = [this] {
        play({.name = "whistle"});
        play({.name = "doing", .delay = 500});
        // Changes the rats from one loop to the next 2 s into the part, 1.5 s after "doing"
        // begins.
        timer("wait", 2000, [this] {
            stop("rats1");
            play({.name = "chatter", .vol = 0.3, .loop = kLoop});
            play({.name = "rats2", .loop = kLoop});
        });
    };
    part["10"][3] = [this] {
        stop("rats2");
        stop("chatter");
        // Two plays in all: the second, softer and 250 ms later, has no completion of its own.
        play({.name = "rats3", .onComplete = inVisit([this] { play({.name = "rats3", .vol = 0.5, .delay = 250}); })});
        timer("cut", 1000, [this] {
            play({.name = "mCut"});
            stop("mIdle");
        });
        play({.name = "eerie", .vol = 0.5, .loop = kLoop, .fadeIn = 8000});
    };
}

void AudioPlaylist::buildPages11to20() {
    // 11
    part["11"][1] = [this] {
        if (idle("eerie")) play({.name = "eerie", .vol = 0.5, .loop = kLoop, .fadeIn = 1000});
        demote("eerie");
    };
    part["11"][2] = [this] {
        play({.name = "grevok", .delay = 1000});
        play({.name = "splat"});
        fade("eerie", 0, 2000);
        play({.name = "theme11", .vol = 0.6, .loop = kLoop, .fadeIn = 2000});
        // Starts at volume 0 beside theme11, ready for the crossing in part 5.
        play({.name = "theme12", .vol = 0, .loop = kLoop});
    };
    part["11"][3] = [this] {
        // The idle loop is chained to the end of the start sound, so there is no fixed delay to
        // keep in step with the clip's length.
        play({.name = "mStart", .onComplete = inVisit([this] { play({.name = "mIdle", .loop = kLoop}); })});
    };
    part["11"][4] = [this] {
        play({.name = "mArm"});
        // The idle loop gives way to the machine sound 1.5 s after the arm starts.
        timer("machine", 1500, [this] {
            stop("mIdle");
            play({.name = "machine"});
        });
    };
    part["11"][5] = [this] {
        fade("theme11", 0, 1000);  // the two themes cross over
        fade("theme12", 1, 1000);
    };

    // 12
    part["12"][1] = [this] {
        if (idle("theme12")) play({.name = "theme12", .loop = kLoop});
        if (idle("tree")) play({.name = "tree", .vol = 0.5, .loop = kLoop});
    };

    // 13
    part["13"][1] = [this] {
        if (idle("theme12")) play({.name = "theme12", .loop = kLoop});
        if (idle("tree")) play({.name = "tree", .vol = 0.5});
        // The tree is silent 2.5 s after the page starts: 500 ms of waiting and 2 s of fading.
        timer("fade", 500, [this] { fade("tree", 0, 2000); });
        demote(std::vector<std::string>{"tree", "theme12"});
    };
    part["13"][2] = [this] {
        play({.name = "fall"});
        fade("theme12", 0, 500);
    };
    part["13"][3] = [this] { play({.name = "descend"}); };
    part["13"][4] = [this] {
        play({.name = "ascend"});
        timer("vorla", 500, [this] {
            play({.name = "call"});
            play({.name = "swoosh"});
            play({.name = "wings2", .loop = kLoop, .fadeIn = 1000});
        });
        play({.name = "theme", .vol = 0.5, .loop = kLoop, .fadeIn = 4000});
    };
    part["13"][5] = [this] {
        stop("wings2");
        play({.name = "call"});
        fade("theme", 0, 3000);
    };

    // 14
    part["14"][1] = [this] {
        play({.name = "grevok1", .loop = kLoop});
        play({.name = "theme14", .loop = kLoop});
    };
    part["14"][2] = [this] {
        play({.name = "call"});
        // The looping grevok1 must stop before the chain starts, or it would sound on under the
        // single plays.
        stop("grevok1");
        alternate("grevok2");
    };
    part["14"][3] = [this] { play({.name = "call"}); };

    // 15: the theme pairs begin here and their last clip plays on into page 16.
    part["15"][1] = [this] {
        demote(std::vector<std::string>{"theme14", "call"});
        if (idle("theme14")) play({.name = "theme14", .loop = kLoop});
    };
    part["15"][2] = [] {};
    part["15"][3] = [this] {
        play({.name = "rudo1"});
        fade("theme14", 0, 1000);
    };
    part["15"][4] = [] {};
    // Clip 1 with count 0 matches the leading clip that themeLink picks for page 15.
    part["15"][5] = [this] { themeLink(std::make_shared<ThemeRun>(ThemeRun{.page = "15", .clip = 1, .count = 0})); };

    // 16: the carried clip finishes before the page's own pairs begin.
    part["16"][1] = [this] {
        startThemeWait();
        demote(std::vector<std::string>{"theme16_1", "theme16_2"});
    };
    part["16"][2] = [] {};
    part["16"][3] = [this] { play({.name = "machine"}); };
    part["16"][4] = [this] {
        stop("machine");
        play({.name = "crash"});
    };

    // 17
    part["17"][1] = [this] {
        // Page 16 plays the crash in its last part, so it is started here only when the reader
        // comes from another page.
        if (gal().pageLast != "16") play({.name = "crash"});
        demote("crash");
        play({.name = "machine", .vol = 0.6, .loop = kLoop, .fadeIn = 3000});
    };
    part["17"][2] = [this] {
        play({.name = "grevok", .vol = 0.6, .loop = kLoop, .fadeIn = 1000});
        play({.name = "beats", .loop = kLoop, .fadeIn = 1000});
    };
    part["17"][3] = [this] {
        play({.name = "magma", .loop = kLoop, .fadeIn = 1000});
        fade("grevok", 0, 10000);
        fade("machine", 0.4);
    };

    // 18
    part["18"][1] = [this] {
        demote("beats");
        if (idle("beats")) play({.name = "beats", .loop = kLoop});
        play({.name = "chopper"});
    };

    // 19
    part["19"][1] = [this] {
        demote(std::vector<std::string>{"tree_appear", "tree3"});
        // If the page is left before beats19_1 ends, the guarded completion never starts the loop;
        // page 20 then finds beats19_2 idle and starts it itself.
        play({.name = "beats19_1", .onComplete = inVisit([this] { play({.name = "beats19_2", .loop = kLoop}); })});
    };
    part["19"][2] = [this] {
        // One run is shared by the immediate first tick and the timer, so the countdown goes on
        // from 0.65 and does not start again.
        auto run = std::make_shared<BleepRun>();
        bleepTick(run);
        timer(
            "bleep", 1500, [this, run] { bleepTick(run); }, -1);
    };
    part["19"][3] = [this] {
        // The timer goes first: with only the clip stopped, the next tick of an unfinished
        // countdown would start it again.
        gal().cancelTimer("bleep");
        stop("bleep");
        play({.name = "snap"});
    };

    // 20
    part["20"][1] = [this] {
        play({.name = "crickets", .loop = kLoop});
        if (idle("beats19_2")) play({.name = "beats19_2", .loop = kLoop});
        demote("beats19_2");
    };
    part["20"][2] = [this] {
        play({.name = "call", .fadeIn = 1000});
        fade("beats19_2", 0, 3000);
        // The delay equals the 3 s fade above, so the theme enters as the beats fall silent.
        play({.name = "theme_1", .loop = kLoop, .delay = 3000});
        // Counted from the start of the part, not of the theme: the fade begins at 30 s and ends
        // at 50 s, after 27 s at full volume.
        timer("faders", 30000, [this] { fade("theme_1", 0, 20000); });
        player().printClip();
    };
}

}  // namespace book
