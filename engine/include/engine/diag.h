#pragma once
// Diagnostics: one line per problem. The book may silence the reader-facing output;
// observers (the trace) still receive every line.
#include <functional>
#include <string>
#include <vector>

namespace engine {

class Diagnostics {
public:
    using Observer = std::function<void(const std::string&)>;

    void line(const std::string& msg);  // report one diagnostic line
    void setSilenced(bool s) { silenced_ = s; }
    bool silenced() const { return silenced_; }
    int addObserver(Observer o);  // returns an id
    void removeObserver(int id);
    // Lines since the start (kept for tests; bounded).
    const std::vector<std::string>& history() const { return history_; }
    void clearHistory() { history_.clear(); }
    bool seen(const std::string& needle) const;  // some line contains needle

private:
    bool silenced_ = false;
    std::vector<std::pair<int, Observer>> observers_{};
    std::vector<std::string> history_{};
    int nextId_ = 1;
};

}  // namespace engine
