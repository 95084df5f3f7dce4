#include "engine/trace.h"

#include "engine/clock.h"

namespace engine {

void Trace::emit(const std::string& ev, nlohmann::json fields) {
    if (!enabled()) return;
    if (!fields.is_object()) fields = nlohmann::json::object({{"value", std::move(fields)}});
    const uint64_t f = clock_ ? clock_() : 0;
    fields["f"] = f;
    fields["t"] = frameTime(f);
    fields["ev"] = ev;
    if (!sinks_.empty()) {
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
