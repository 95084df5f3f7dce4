/*
 * Passes events as JSON objects to registered sinks and, while recording, keeps them for later
 * lookup by name. Each emitted event is cleaned to valid UTF-8 and stamped with frame, time and
 * event name before anything sees it.
 */
#include "engine/include/engine/trace.h"

#include <nlohmann/json.hpp>

#include "engine/include/engine/clock.h"
#include "engine/include/engine/resources.h"

namespace engine {

// Invalid UTF-8 is replaced on output; the default handler would throw.
std::string jsonText(const nlohmann::json& j, int indent) {
    return j.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

void sanitizeJsonText(nlohmann::json& j) {
    if (j.is_string()) {
        auto& s = j.get_ref<std::string&>();
        if (!utf8Valid(s)) s = utf8Sanitize(s);
    } else if (j.is_array()) {
        for (auto& v : j) sanitizeJsonText(v);
    } else if (j.is_object()) {
        bool badKey = false;
        for (auto it = j.begin(); it != j.end(); ++it) {
            badKey = badKey || !utf8Valid(it.key());
            sanitizeJsonText(it.value());
        }
        // Keys cannot be edited in place, so the object is rebuilt. If two keys become equal once
        // cleaned, the later one wins.
        if (badKey) {
            nlohmann::json fixed = nlohmann::json::object();
            for (auto it = j.begin(); it != j.end(); ++it) fixed[utf8Sanitize(it.key())] = std::move(it.value());
            j = std::move(fixed);
        }
    }
}

Trace::Trace() = default;
Trace::~Trace() = default;

void Trace::emit(const std::string& ev) { emit(ev, nlohmann::json::object()); }

void Trace::clear() { records_.clear(); }

void Trace::emit(const std::string& ev, nlohmann::json fields) {
    if (!enabled()) return;
    // A bare value is wrapped so the stamps have an object to go into: 5 becomes {"value": 5}.
    if (!fields.is_object()) fields = nlohmann::json::object({{"value", std::move(fields)}});
    sanitizeJsonText(fields);
    // Without a clock the frame is 0. The stamps are set last and overwrite caller fields named
    // "f", "t" or "ev".
    const uint64_t f = clock_ ? clock_() : 0;
    fields["f"] = f;
    fields["t"] = frameTime(f);
    fields["ev"] = ev;
    if (!sinks_.empty()) {
        // Sinks run from a copy, so one may add or remove sinks while being called. A sink removed
        // that way still gets this event.
        auto snapshot = sinks_;
        for (auto& [id, sink] : snapshot)
            if (sink) sink(fields);
    }
    if (recording_) records_.push_back(std::move(fields));
}

int Trace::addSink(Sink s) {
    const int id = nextId_++;
    sinks_.emplace_back(id, std::move(s));
    return id;
}

void Trace::removeSink(int id) {
    for (auto it = sinks_.begin(); it != sinks_.end(); ++it)
        if (it->first == id) {
            sinks_.erase(it);
            return;
        }
}

std::vector<nlohmann::json> Trace::select(const std::string& ev) const {
    std::vector<nlohmann::json> out;
    for (const auto& r : records_)
        if (r.value("ev", "") == ev) out.push_back(r);
    return out;
}

}  // namespace engine
