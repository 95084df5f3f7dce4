/*
 * Turns a fixed table of analytics calls into diagnostic lines: start passes each entry to init,
 * which rejects one with an empty field.
 */
#include "book/google.h"

#include "book/book.h"
#include "engine/include/engine/engine.h"

namespace book {

const std::array<AnalyticsCall, 2>& Google::calls() {
    // Built once, on first use; the returned reference stays valid afterwards.
    static const std::array<AnalyticsCall, 2> kCalls{
        {{.appName = "Orbelune", .trackingId = "UA-0000000-1"}, {.appName = "Orbelune", .trackingId = "UA-0000000-2"}}};
    return kCalls;
}

void Google::init(const AnalyticsCall& call) {
    if (call.appName.empty() || call.trackingId.empty()) {
        book_.eng.diag.line("analytics: init without an application name or tracking id, ignored");
        return;
    }
    book_.eng.diag.line("analytics: init " + call.appName + " " + call.trackingId + " (not sent: no network)");
}

void Google::start() {
    for (const auto& c : calls()) init(c);
}

}  // namespace book
