#include "book/book.h"

#include "book/config.h"
#include "book/framework/audio_list.h"
#include "book/framework/audio_player.h"
#include "book/framework/audio_playlist.h"
#include "book/framework/device.h"
#include "book/framework/gal.h"
#include "book/framework/gui_menu.h"
#include "book/framework/gui_nav.h"
#include "book/framework/page_list.h"
#include "book/framework/particleDesigner.h"
#include "book/framework/page_prompts.h"
#include "book/framework/page_text.h"
#include "book/framework/page_tran.h"
#include "book/framework/plist.h"
#include "book/framework/rigtrigger.h"
#include "book/framework/textmodule.h"
#include "book/page_cycle.h"
#include "book/pages/registry.h"
#include "book/presets/animpresets.h"
#include "book/presets/animpresets2.h"
#include "book/presets/particles1.h"
#include "book/presets/particles2.h"
#include "book/presets/sc_table.h"
#include "book/scripts/debug_console.h"
#include "book/scripts/transition_color.h"
#include "book/settings.h"
#include "engine/include/engine/engine.h"

namespace book {

Book::Book(engine::Engine& e, BookOptions opts) : eng(e), options(opts) {
    // gal first; loading it computes the device metrics.
    device = makeModule<Device>(computeDevice(eng.device));
    config = makeModule<Config>(computeConfig(eng.device));
    gal = makeModule<Gal>(*this);
    sc_table = makeModule<ScTable>(*this);
    registry = makeModule<Registry>(*this);
    registerBookPages(*registry);
    audio_list = makeModule<AudioList>(*device);
    page_list = makeModule<PageList>(*this);
}

Book::~Book() {
    // Nothing of this book may run after it: its timers, tweens and listeners go with it.
    page_cycle.reset();
    settings.reset();
    page_prompts.reset();
    eng.timers.cancelAll();
    eng.tweens.cancelAll();
    if (eng.mixer) eng.mixer->halt(-1);
    audio.reset();
}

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

    // The framework, in its order (the scene manager is the engine's own, made before
    // the watcher so that its layer lies below the watcher's rectangle).
    settings = makeModule<Settings>(*this);
    textmodule = makeModule<Textmodule>(*this);
    page_text = makeModule<PageText>(*this);
    page_tran = makeModule<PageTran>(*this);
    page_prompts = makeModule<PagePrompts>(*this);
    audio_playlist = makeModule<AudioPlaylist>(*this);
    gui_nav = makeModule<GuiNav>(*this);
    gui_menu = makeModule<GuiMenu>(*this);
    plist = makeModule<Plist>(*this);
    animpresets = makeModule<Animpresets>(*this);
    animpresets2 = makeModule<Animpresets2>(*this);
    rigtrigger = makeModule<Rigtrigger>(*this);
    particleDesigner = makeModule<ParticleDesigner>(*this);  // the factory's "emitter" rows
    particles1 = makeModule<Particles1>(*this);
    particles2 = makeModule<Particles2>(*this);              // the factory's "particleObjs" rows
    transition_color = makeModule<TransitionColor>(*this);

    // The developer console's print: diagnostics are silent for the reader from here on
    // (the trace still records them).
    DebugConsole(*this).print();

    // The sound player, on the interface sounds.
    audio = makeModule<AudioPlayer>(*this);
    audio->create({.list = "global"});

    // The random source is seeded by the engine's owner (the clock, or --seed).

    page_cycle = makeModule<PageCycle>(*this);
    page_cycle->createPersistentGroups();
    gui_nav->create({.pageGroup = page_cycle->guiGroup()});
    gui_menu->create({.pageGroup = page_cycle->guiGroup(), .pageText = page_text.get(), .nav = gui_nav.get()});
    eng.systemServices().setStatusBarHidden(true);
    page_cycle->installOrientationWatcher();
    page_cycle->setTextLang(g.lang);
    // changePage and partPlay of gal reach the page cycle from here on.
    if (options.goFirstScene) page_cycle->goScene("scene_1");
}

}  // namespace book
