/*
 * Responds to an Android resume: start registers the listener, and onResume rebuilds the current
 * page unless a page change is already under way.
 */
#include "book/settings.h"

#include "book/book.h"
#include "book/framework/audio_player.h"
#include "book/framework/device.h"
#include "book/framework/gal.h"
#include "book/page_cycle.h"
#include "engine/include/engine/engine.h"

namespace book {

Settings::Settings(Book& b) : book_(b), scope_(b.eng) {}

void Settings::start() {
    // On other platforms listener_ stays 0, so installed() reports false, though onResume can
    // still be called directly.
    if (!book_.device->isAndroid) return;
    listener_ = book_.eng.events.addSystemListener(
        [this](const engine::SystemEvent& e) {
        if (e.type == engine::SystemEventType::ApplicationResume) onResume();
        },
        scope_);
}

Settings::~Settings() = default;

void Settings::onResume() {
    if (book_.page_cycle->changing()) {
        book_.eng.diag.line("application resume during a page change: ignored");
        return;
    }
    book_.audio->globalToLocal();
    book_.gal->changePage(book_.gal->pageCur);
}

}  // namespace book
