#pragma once
// The trace: one JSON object per observable event, {"f": frame, "t": ms, "ev": name, ...fields};
// `t` is the time of frame `f`.
// Engine and book emit into it; the headless runner writes it out, tests read it back.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Only the declarations of the JSON type: the files that build or read records include
// <nlohmann/json.hpp> themselves.
#include <nlohmann/json_fwd.hpp>

namespace engine {

// JSON as text, on one line (indent < 0) or indented. Bytes of a string that are not
// UTF-8 come out as U+FFFD, so that text from outside (asset files, scripts) never stops
// a writer.
std::string jsonText(const nlohmann::json& j, int indent = -1);

// Replaces, in every string of `j` (keys too), the bytes that are not UTF-8 by U+FFFD.
void sanitizeJsonText(nlohmann::json& j);

class Trace {
public:
    using Sink = std::function<void(const nlohmann::json&)>;

    Trace();
    ~Trace();
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    // Emits an event at the current frame of the clock given by setClock. Strings that are
    // not UTF-8 are recorded and handed on with U+FFFD in place of their bad bytes.
    void emit(const std::string& ev);
    void emit(const std::string& ev, nlohmann::json fields);
    void setClock(std::function<uint64_t()> frames) { clock_ = std::move(frames); }
    int addSink(Sink s);
    void removeSink(int id);
    bool enabled() const { return !sinks_.empty() || recording_; }

    // In-memory record for tests.
    void setRecording(bool on) { recording_ = on; }
    const std::vector<nlohmann::json>& records() const { return records_; }
    std::vector<nlohmann::json> select(const std::string& ev) const;
    void clear();

private:
    std::function<uint64_t()> clock_{};
    std::vector<std::pair<int, Sink>> sinks_{};
    std::vector<nlohmann::json> records_;  // no initializer: the JSON type is incomplete here
    bool recording_ = false;
    int nextId_ = 1;
};

}  // namespace engine
