#include "book/book.h"

#include "book/config.h"
#include "book/framework/animpresets.h"
#include "book/framework/audio_list.h"
#include "book/framework/audio_player.h"
#include "book/framework/audio_playlist.h"
#include "book/framework/device.h"
#include "book/framework/gal.h"
#include "book/framework/gui_menu.h"
#include "book/framework/gui_nav.h"
#include "book/framework/page_list.h"
#include "book/framework/page_prompts.h"
#include "book/framework/page_text.h"
#include "book/framework/page_tran.h"
#include "book/framework/particleDesigner.h"
#include "book/framework/plist.h"
#include "book/framework/registry.h"
#include "book/framework/rigtrigger.h"
#include "book/framework/textmodule.h"
#include "book/page_cycle.h"
#include "book/pages/book_pages.h"
#include "book/presets/animpresets2.h"
#include "book/presets/particles1.h"
#include "book/presets/particles2.h"
#include "book/presets/sc_table.h"
#include "book/scripts/debug_console.h"
#include "book/scripts/transition_color.h"
#include "book/settings.h"
#include "engine/include/engine/engine.h"

namespace book {

Book::Book(engine::Engine& e, BookOptions opts) : eng(e), options(std::move(opts)) {
    // The device metrics and build settings first: every other module reads them.
    device = std::make_unique<Device>(computeDevice(eng.device));
    config = std::make_unique<Config>(computeConfig(eng.device));
    gal = std::make_unique<Gal>(*this);
    sc_table = std::make_unique<ScTable>(*this);
    registry = std::make_unique<Registry>(*this);
    registerBookPages(*registry);
    audio_list = std::make_unique<AudioList>(*device);
    page_list = std::make_unique<PageList>(*this);

    // The framework, in its start-up order; start() starts those that do something then.
    settings = std::make_unique<Settings>(*this);
    textmodule = std::make_unique<Textmodule>(*this);
    page_text = options.pageText ? options.pageText(*this) : std::make_unique<PageText>(*this);
    page_tran = std::make_unique<PageTran>(*this);
    page_prompts = std::make_unique<PagePrompts>(*this);
    audio_playlist = std::make_unique<AudioPlaylist>(*this);
    gui_nav = std::make_unique<GuiNav>(*this);
    gui_menu = std::make_unique<GuiMenu>(*this);
    plist = std::make_unique<Plist>(*this);
    animpresets = std::make_unique<Animpresets>(*this);
    animpresets2 = std::make_unique<Animpresets2>(*this);
    rigtrigger = std::make_unique<Rigtrigger>(*this);
    particleDesigner = std::make_unique<ParticleDesigner>(*this);  // the factory's "emitter" rows
    particles1 = std::make_unique<Particles1>(*this);
    particles2 = std::make_unique<Particles2>(*this);  // the factory's "particleObjs" rows
    transition_color = std::make_unique<TransitionColor>(*this);
    audio = std::make_unique<AudioPlayer>(*this);
    page_cycle = std::make_unique<PageCycle>(*this);
}

Book::~Book() {
    // Nothing of this book may run after it: its timers, tweens and listeners go with it.
    page_cycle.reset();
    settings.reset();
    page_prompts.reset();
    eng.timers.cancelAll();
    eng.tweens.cancelAll();
    if (auto m = eng.mixer.lock()) m->halt(-1);
    audio.reset();
}

PageFlow& Book::pageFlow() { return *page_cycle; }

void Book::start() {
    if (started_) return;
    started_ = true;
    Gal& g = *gal;

    // Defaults of the shared state.
    g.lang = "en";
    g.pageCur = "lang";
    g.partCur = 0;
    g.pageLast = "title";
    g.pageNum = 20;
    g.audioOn = true;
    g.isVoOn = true;
    g.scChange = false;
    g.isPaused = false;
    g.isTextOn = true;
    g.wasHit = false;

    // The framework, in its order (the scene manager is the engine's own, started before
    // the watcher so that its layer lies below the watcher's rectangle).
    settings->start();
    textmodule->createLines();
    page_prompts->start();

    // The developer console's print: diagnostics are silent for the reader from here on
    // (the trace still records them).
    DebugConsole(*this).print();

    // The sound player, on the interface sounds.
    audio->start();
    audio->create({.list = "global"});

    // The random source is seeded by the engine's owner (the clock, or --seed).

    page_cycle->createPersistentGroups();
    // The settings menu's button rests while the page map is open.
    gui_nav->create({.pageGroup = page_cycle->guiGroup(),
                     .onOpen = [this] { gui_menu->off(); },
                     .onReset = [this] { gui_menu->on(); }});
    gui_menu->create({.pageGroup = page_cycle->guiGroup()});
    eng.systemServices().setStatusBarHidden(true);
    page_cycle->installOrientationWatcher();
    page_cycle->setTextLang(g.lang);
    // changePage and partPlay of gal reach the page cycle from here on.
    if (options.goFirstScene) page_cycle->goScene("scene_1");
}

}  // namespace book
