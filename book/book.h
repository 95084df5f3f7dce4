#pragma once
// The book's context. Every module of the book reaches the others through one Book:
//
//     engine::Engine eng(...);
//     book::Book b(eng);
//     b.start();               // start-up: defaults, GUI, first scene
//
// A Book owns its modules and makes every one of them in its constructor, in the order
// of their dependencies: no module is missing while the book lives. Making a module has
// no effect outside it; what a module does at start-up (timers, listeners, display
// objects, files read) happens in start(). Each module is declared here by forward
// declaration only, so that a module's own header is the only one its users need; the
// constructor and destructor are defined in book.cpp, where every type is complete.
//
// No module keeps static state: a test builds a fresh Book (and a fresh Engine).
#include <functional>
#include <memory>
#include <string>

namespace engine {
class Engine;
}

namespace book {

// The modules of the book (each in its own header under book/).
class Gal;               // framework/gal.h: shared state, stashes, changePage/partPlay
class PageFlow;          // framework/gal.h: the page cycle as the framework sees it
struct Device;           // framework/device.h: device metrics
struct Config;           // config.h: build settings
class AudioList;         // framework/audio_list.h: the sound lists
class AudioPlayer;       // framework/audio_player.h: the sound player (gal.audio)
class PageList;          // framework/page_list.h: the page table
class PageTran;          // framework/page_tran.h: page transitions
class PageText;          // framework/page_text.h: page text, narration, word cues
class Textmodule;        // framework/textmodule.h: text file and text layout
class Plist;             // framework/plist.h: object factory
class GuiNav;            // framework/gui_nav.h: page map
class GuiMenu;           // framework/gui_menu.h: settings menu
class AudioPlaylist;     // framework/audio_playlist.h: page music scripts
class PagePrompts;       // framework/page_prompts.h: idle and miss watcher
class Rigtrigger;        // framework/rigtrigger.h: skeletal-animation driver
class Animpresets;       // framework/animpresets.h: tagged tweens
class Animpresets2;      // presets/animpresets2.h
class Particles1;        // presets/particles1.h: smoke plume and further image presets
class Particles2;        // presets/particles2.h: sprite burst and leaf shower
class ParticleDesigner;  // framework/particleDesigner.h: emitter loader
class TransitionColor;   // scripts/transition_color.h: colour tweens
class ScTable;           // presets/sc_table.h: table utilities
class Registry;          // framework/registry.h: page id -> page module factory
class PageCycle;         // page_cycle.h: start-up, scene cycle, part player
class Settings;          // settings.h: application-resume handling
class Book;

struct BookOptions {
    // Start the first scene at the end of start(). Tests that only want the modules
    // can leave the book before its first page.
    bool goFirstScene = true;
    // Makes the page text in place of the book's own (tests put a stand-in there).
    std::function<std::unique_ptr<PageText>(Book&)> pageText{};
};

class Book {
public:
    explicit Book(engine::Engine& eng, BookOptions opts = {});
    ~Book();
    Book(const Book&) = delete;
    Book& operator=(const Book&) = delete;

    // Start-up: the defaults of gal, the framework modules, the sound player on the
    // "global" list, the persistent groups and the GUI, the page cycle, the first scene.
    // Call once.
    void start();
    bool started() const { return started_; }

    // The page cycle as the framework reaches it.
    PageFlow& pageFlow();

    engine::Engine& eng;
    BookOptions options;

    // Made by the constructor, in this order.
    std::unique_ptr<Device> device;  // computed once from eng.device
    std::unique_ptr<Config> config;  // build settings from eng.device
    std::unique_ptr<Gal> gal;        // shared state; its audio() is `audio` below
    std::unique_ptr<ScTable> sc_table;
    std::unique_ptr<Registry> registry;  // page modules by page id
    std::unique_ptr<AudioList> audio_list;
    std::unique_ptr<PageList> page_list;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<Textmodule> textmodule;
    std::unique_ptr<PageText> page_text;
    std::unique_ptr<PageTran> page_tran;
    std::unique_ptr<PagePrompts> page_prompts;
    std::unique_ptr<AudioPlaylist> audio_playlist;
    std::unique_ptr<GuiNav> gui_nav;
    std::unique_ptr<GuiMenu> gui_menu;
    std::unique_ptr<Plist> plist;
    std::unique_ptr<Animpresets> animpresets;
    std::unique_ptr<Animpresets2> animpresets2;
    std::unique_ptr<Rigtrigger> rigtrigger;
    std::unique_ptr<ParticleDesigner> particleDesigner;
    std::unique_ptr<Particles1> particles1;
    std::unique_ptr<Particles2> particles2;
    std::unique_ptr<TransitionColor> transition_color;
    std::unique_ptr<AudioPlayer> audio;     // the sound player; also gal->audio()
    std::unique_ptr<PageCycle> page_cycle;  // the page cycle (changePage, partPlay, goScene)

private:
    bool started_ = false;
};

}  // namespace book
