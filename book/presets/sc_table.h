#pragma once
// Table utilities: unloading a page module, small list and set operations, copies of
// JSON values, JSON files in the app's documents and temporary folders, display-group
// cleaning and colouring, and diagnostic printers (which write through the engine's
// diagnostics, silent for the reader).
//
//     book.sc_table->save(progress, "progress.json");          // the documents folder
//     auto back = book.sc_table->load("progress.json");        // nothing when unreadable
//     if (back) book.sc_table->repairIndicies(*back);
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/include/engine/display.h"
#include "engine/include/engine/resources.h"

namespace book {

class Book;

class ScTable {
public:
    explicit ScTable(Book& b) : book_(b) {}

    // Forgets the loaded module `name` ("pages.page_7"), so that its next load makes it
    // afresh. True (also for a module that was never loaded).
    bool unrequire(const std::string& name);

    template <class Map, class Key>
    static bool compareEntry(const Map& t, const Key& key) {
        return t.find(key) != t.end();
    }
    template <class T>
    static bool addUnique(std::vector<T>& list, const T& value) {
        if (std::find(list.begin(), list.end(), value) != list.end()) return false;
        list.push_back(value);
        return true;
    }
    template <class T>
    std::optional<T> getRandom(const std::vector<T>& list) {
        if (list.empty()) return std::nullopt;
        return list[randomIndex(list.size()) - 1];
    }
    template <class Map>
    static size_t count(const Map* t) {
        return t ? t->size() : 0;
    }
    static size_t count_r(const nlohmann::json& t);

    template <class T>
    static std::vector<T> Reverse(const std::vector<T>& list) {
        return {list.rbegin(), list.rend()};
    }
    template <class T>
    std::vector<T>& shuffle(std::vector<T>& list, int times = 1) {
        for (int pass = 0; pass < times; ++pass)
            for (size_t k = list.size(); k >= 2; --k) std::swap(list[k - 1], list[randomIndex(k) - 1]);
        return list;
    }
    template <class T>
    static std::set<T> combineUnique(const std::vector<std::vector<T>>& tables) {
        std::set<T> s;
        for (auto& t : tables) s.insert(t.begin(), t.end());
        return s;
    }
    template <class T>
    static std::vector<T> combineUnique_i(const std::vector<std::vector<T>>& tables) {
        auto s = combineUnique(tables);
        return {s.begin(), s.end()};
    }
    // Removes the first element equal to value; a value the list lacks changes nothing.
    template <class T>
    static void removeByRef(std::vector<T>& list, const T& value) {
        auto it = std::find(list.begin(), list.end(), value);
        if (it != list.end()) list.erase(it);
    }
    // Logs "removing table, key = " with the table and the key, then walks the entries in
    // order, logging each as kvPrint does, up to and including the one under `key`, which
    // it removes. A key the table lacks logs every entry and removes nothing. Always false.
    bool removeKey(nlohmann::json& t, const std::string& key);

    // The permutations of a list, in place: each next() leaves the list in its next
    // arrangement and returns true; false after the last one (an empty list yields once).
    template <class T>
    class PermuteIter {
    public:
        explicit PermuteIter(std::vector<T>& l) : list_(l) { plan(static_cast<int>(l.size())); }
        bool next() {
            if (pos_ >= steps_.size()) return false;
            for (auto [a, b] : steps_[pos_]) std::swap(list_[a], list_[b]);
            ++pos_;
            return true;
        }

    private:
        // Records, for every leaf of the recursive swapping, the swaps since the last leaf.
        void plan(int n) {
            std::vector<std::pair<size_t, size_t>> pending;
            std::function<void(int)> rec = [&](int k) {
                if (k == 0) {
                    steps_.push_back(pending);
                    pending.clear();
                    return;
                }
                for (int i = 1; i <= k; ++i) {
                    pending.emplace_back(k - 1, i - 1);
                    rec(k - 1);
                    pending.emplace_back(k - 1, i - 1);
                }
            };
            rec(n);
            // Swaps after the last leaf restore the list; they are never applied.
        }
        std::vector<T>& list_;
        std::vector<std::vector<std::pair<size_t, size_t>>> steps_;
        size_t pos_ = 0;
    };
    template <class T>
    static PermuteIter<T> permute_iter(std::vector<T>& list) {
        return PermuteIter<T>(list);
    }

    // Copies of JSON values: shallowCopy copies the entries of src into dst (a new
    // object by default); deepCopy the same (JSON values are values); deepStripCopy
    // leaves out the entries under "_class" and "__index".
    static nlohmann::json shallowCopy(const nlohmann::json* src, nlohmann::json dst = nlohmann::json::object());
    static nlohmann::json deepCopy(const nlohmann::json* src, nlohmann::json dst = nlohmann::json::object());
    static nlohmann::json deepStripCopy(const nlohmann::json* src, nlohmann::json dst = nlohmann::json::object());

    // JSON files. `file` is a path inside `baseDir` (no "..", not absolute). save writes
    // the JSON text of t, replacing the file: true, or false when it cannot be written
    // (the resource folder is never written). stripSave saves deepStripCopy of t. load
    // gives the decoded value; nothing when the file cannot be read or is not JSON.
    bool save(const nlohmann::json& t, const std::string& file, engine::BaseDir baseDir = engine::BaseDir::Documents);
    bool stripSave(const nlohmann::json& t, const std::string& file,
                   engine::BaseDir baseDir = engine::BaseDir::Documents);
    std::optional<nlohmann::json> load(const std::string& file, engine::BaseDir baseDir = engine::BaseDir::Documents);
    // JSON objects have text keys only, so a list saved with gaps or beside named entries
    // comes back as an object keyed "1", "2", ... Through every nested value, an object
    // whose keys all read as the whole numbers 1 to n (in any order) becomes the list of
    // its values in number order; other objects keep their keys.
    static void repairIndicies(nlohmann::json& t);

    // Display groups. cleanGroup removes every child that was never kept; a child listed
    // in `keep` is kept now and at every later clean.
    void cleanGroup(engine::Group& group, const std::vector<engine::ObjectPtr>& keep = {});
    bool kept(const engine::DisplayObject& obj) const;
    // Walks the tree from each group's last child to its first: an outlined-text leaf (a
    // flattened outlined text, marked `strokes`) takes the colour as its fill (the tint it
    // is drawn with), every other leaf as its text colour (only text objects have one).
    // Alphas stay.
    void colorGroup(engine::Group& group, const engine::Color& rgb);

    // Diagnostic printers.
    void print(const nlohmann::json& value);
    void print_r(const nlohmann::json& value);
    void kvPrint(const std::map<std::string, std::string>& t);
    void kvPrint(const nlohmann::json& t);
    void dumpu(const nlohmann::json* t, int width = 30, const std::string& footer = "");
    void dump(const nlohmann::json* t, int width = 30, const std::string& footer = "");
    void printGroup(const engine::DisplayObject& group);
    void gpLevel1Print(const engine::Group& group);

private:
    size_t randomIndex(size_t n);  // 1 .. n
    void line(const std::string& s);
    void printEntries(const nlohmann::json& v, const std::string& indent, bool listFirst, int closeExtra,
                      std::vector<const nlohmann::json*>& seen);
    Book& book_;
    std::vector<std::weak_ptr<engine::DisplayObject>> kept_;
};

}  // namespace book
