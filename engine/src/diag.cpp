#include "engine/include/engine/diag.h"

#include <cstdio>

#include "engine/include/engine/resources.h"

namespace engine {

namespace {
constexpr size_t kHistoryMax = 4000;
}

void Diagnostics::line(const std::string& text) {
    // A line may quote bytes from outside (a file, a script): it goes on as UTF-8.
    const std::string msg = utf8Valid(text) ? text : utf8Sanitize(text);
    if (history_.size() >= kHistoryMax) history_.erase(history_.begin(), history_.begin() + kHistoryMax / 2);
    history_.push_back(msg);
    if (!silenced_) std::fprintf(stderr, "[orbelune] %s\n", msg.c_str());
    if (observers_.empty()) return;
    auto snapshot = observers_;  // observers may add or remove observers
    for (auto& [id, fn] : snapshot)
        if (fn) fn(msg);
}

int Diagnostics::addObserver(Observer o) {
    const int id = nextId_++;
    observers_.emplace_back(id, std::move(o));
    return id;
}

void Diagnostics::removeObserver(int id) {
    for (auto it = observers_.begin(); it != observers_.end(); ++it)
        if (it->first == id) {
            observers_.erase(it);
            return;
        }
}

bool Diagnostics::seen(const std::string& needle) const {
    for (const auto& l : history_)
        if (l.find(needle) != std::string::npos) return true;
    return false;
}

}  // namespace engine
