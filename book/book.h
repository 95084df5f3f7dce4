#pragma once
// The book's context. Every module of the book reaches the others through one Book:
//
//     engine::Engine eng(...);
//     book::Book b(eng);
//     b.start();               // start-up: defaults, modules, GUI, first scene
//
// A Book owns its modules. Each module is declared here by forward declaration only,
// so that a module's own header is the only one its users need; the modules are held
// through `Module<T>`, a unique_ptr whose deleter is bound where the module is made,
// so that a Book can be destroyed where a module's type is not complete.
//
// No module keeps static state: a test builds a fresh Book (and a fresh Engine).
#include <memory>
#include <string>
#include <utility>

namespace engine {
class Engine;
}

namespace book {

// The modules of the book (each in its own header under book/).
class Gal;             // framework/gal.h: shared state, stashes, changePage/partPlay
struct Device;         // framework/device.h: device metrics
struct Config;         // config.h: build settings
class AudioList;       // framework/audio_list.h: the sound lists
class AudioPlayer;     // framework/audio_player.h: the sound player (gal.audio)
class PageList;        // framework/page_list.h: the page table
class PageTran;        // framework/page_tran.h: page transitions
class PageText;        // framework/page_text.h: page text, narration, word cues
class Textmodule;      // framework/textmodule.h: text file and text layout
class Plist;           // framework/plist.h: object factory
class GuiNav;          // framework/gui_nav.h: page map
class GuiMenu;         // framework/gui_menu.h: settings menu
class AudioPlaylist;   // framework/audio_playlist.h: page music scripts
class PagePrompts;     // framework/page_prompts.h: idle and miss watcher
class Rigtrigger;      // framework/rigtrigger.h: skeletal-animation driver
class Animpresets;     // presets/animpresets.h: tagged tweens
class Animpresets2;    // presets/animpresets2.h
class Particles1;        // presets/particles1.h: smoke plume and further image presets
class Particles2;        // presets/particles2.h: sprite burst and leaf shower
class ParticleDesigner;  // framework/particleDesigner.h: emitter loader
class TransitionColor;   // scripts/transition_color.h: colour tweens
class ScTable;         // presets/sc_table.h: table utilities
class Registry;        // pages/registry.h: page id -> page module
class PageCycle;       // page_cycle.h: start-up, scene cycle, part player
class Settings;        // settings.h: application-resume handling

// Owning pointer to a module; the deleter is bound by makeModule where T is complete.
template <class T>
struct ModuleDeleter {
    void (*destroy)(T*) = nullptr;
    void operator()(T* p) const {
        if (destroy) destroy(p);
    }
};
template <class T>
using Module = std::unique_ptr<T, ModuleDeleter<T>>;

template <class T, class... Args>
Module<T> makeModule(Args&&... args) {
    return Module<T>(new T(std::forward<Args>(args)...),
                     ModuleDeleter<T>{[](T* p) { delete p; }});
}

struct BookOptions {
    // Start the first scene at the end of start(). Tests that only want the modules
    // can leave the book before its first page.
    bool goFirstScene = true;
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

    engine::Engine& eng;
    BookOptions options;

    // Made by the constructor (available before start()).
    Module<Device> device;      // computed once from eng.device
    Module<Config> config;      // build settings from eng.device
    Module<Gal> gal;            // shared state; its audio() is `audio` below
    Module<ScTable> sc_table;
    Module<Registry> registry;  // page modules by page id
    Module<AudioList> audio_list;
    Module<PageList> page_list;

    // Made by start(), in the start-up order.
    Module<Settings> settings;
    Module<Textmodule> textmodule;
    Module<PageText> page_text;
    Module<PageTran> page_tran;
    Module<PagePrompts> page_prompts;
    Module<AudioPlaylist> audio_playlist;
    Module<GuiNav> gui_nav;
    Module<GuiMenu> gui_menu;
    Module<Plist> plist;
    Module<Animpresets> animpresets;
    Module<Animpresets2> animpresets2;
    Module<Rigtrigger> rigtrigger;
    Module<ParticleDesigner> particleDesigner;
    Module<Particles1> particles1;
    Module<Particles2> particles2;
    Module<TransitionColor> transition_color;
    Module<AudioPlayer> audio;  // the sound player; also gal->audio()
    Module<PageCycle> page_cycle;  // the page cycle (changePage, partPlay, goScene)

private:
    bool started_ = false;
};

}  // namespace book
