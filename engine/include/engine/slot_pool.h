#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "engine/include/engine/handle.h"

namespace engine {

// The slot bookkeeping behind the timer and tween pools. Slots live in a deque, so a
// slot stays put while a callback of it acquires another. Releasing a slot gives it a
// new generation, so every handle to it refers to nothing from then on; a slot released
// during an update (whose callback may be running) is emptied and reused only once the
// update is over.
template <class Slot, class Tag>
class SlotPool {
public:
    using HandleT = Handle<Tag>;

    // A live slot, empty, and its handle.
    HandleT acquire() {
        uint32_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            index = uint32_t(entries_.size());
            entries_.emplace_back();
        }
        Entry& e = entries_[index];
        e.live = true;
        ++live_;
        return HandleT{index, e.generation};
    }

    Slot* get(HandleT h) { return current(h.index, h.generation) ? &entries_[h.index].slot : nullptr; }
    const Slot* get(HandleT h) const { return current(h.index, h.generation) ? &entries_[h.index].slot : nullptr; }
    // Whether the slot at `index` is live and still of `generation`.
    bool current(uint32_t index, uint32_t generation) const {
        return generation != 0 && index < entries_.size() && entries_[index].live &&
               entries_[index].generation == generation;
    }
    bool live(uint32_t index) const { return entries_[index].live; }
    uint32_t generation(uint32_t index) const { return entries_[index].generation; }
    Slot& at(uint32_t index) { return entries_[index].slot; }
    const Slot& at(uint32_t index) const { return entries_[index].slot; }
    uint32_t size() const { return uint32_t(entries_.size()); }
    size_t liveCount() const { return live_; }

    void release(uint32_t index) {
        Entry& e = entries_[index];
        if (!e.live) return;
        e.live = false;
        e.generation = e.generation + 1 == 0 ? 1 : e.generation + 1;  // 0 is the null handle
        --live_;
        if (updating_) {
            pending_.push_back(index);
        } else {
            e.slot = Slot{};
            free_.push_back(index);
        }
    }
    void releaseAll() {
        for (uint32_t i = 0; i < entries_.size(); ++i) release(i);
    }

    // Between these two, released slots wait: their callbacks may be running.
    void beginUpdate() { updating_ = true; }
    void endUpdate() {
        updating_ = false;
        for (uint32_t i : pending_) {
            entries_[i].slot = Slot{};
            free_.push_back(i);
        }
        pending_.clear();
    }

private:
    struct Entry {
        uint32_t generation = 1;
        bool live = false;
        Slot slot{};
    };
    std::deque<Entry> entries_{};
    std::vector<uint32_t> free_{};
    std::vector<uint32_t> pending_{};
    size_t live_ = 0;
    bool updating_ = false;
};

}  // namespace engine
