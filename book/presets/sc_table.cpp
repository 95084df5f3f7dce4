/*
 * Offers helpers for JSON values, JSON files and display groups, and printers that write to the
 * engine's diagnostics. The file calls resolve their path through the engine's assets and answer
 * false or nothing on failure; a caller passes a loaded value on to repairIndicies to get
 * number-keyed objects back as lists. Apart from the book reference, the one thing remembered
 * between calls is the list of kept display objects, which cleanGroup extends and obeys. print and
 * print_r share one recursive walker and differ in the indents and labels they ask of it.
 */
#include "book/presets/sc_table.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "book/book.h"
#include "book/framework/plist.h"
#include "book/framework/registry.h"
#include "engine/include/engine/engine.h"

namespace book {

bool ScTable::unrequire(const std::string& name) { return book_.registry->unrequire(name); }

// n must be at least 1: getRandom returns early on an empty list, and shuffle stops at 2.
size_t ScTable::randomIndex(size_t n) { return static_cast<size_t>(book_.eng.random.range(1, static_cast<int>(n))); }

void ScTable::line(const std::string& s) { book_.eng.diag.line(s); }

// Counts leaves, not containers: {"a": [1, 2], "b": {}} gives 2, and a null counts as one.
size_t ScTable::count_r(const nlohmann::json& t) {
    if (!t.is_structured()) return 1;
    size_t n = 0;
    for (auto& v : t) n += count_r(v);
    return n;
}

nlohmann::json ScTable::shallowCopy(const nlohmann::json* src, nlohmann::json dst) {
    if (!src) return dst;
    if (src->is_object() && dst.is_object()) {
        for (auto it = src->begin(); it != src->end(); ++it) dst[it.key()] = it.value();
        return dst;
    }
    // Unless both sides are objects, src replaces dst whole.
    return *src;
}

nlohmann::json ScTable::deepCopy(const nlohmann::json* src, nlohmann::json dst) {
    // Assigning a JSON value copies all that is nested in it, so one level of copying is deep
    // already.
    return shallowCopy(src, std::move(dst));
}

// Recurses from object to object; an array is copied as it stands, along with the objects in it.
// When src is an object, dst must be an object or null, as the keyed writes throw on other types.
nlohmann::json ScTable::deepStripCopy(const nlohmann::json* src, nlohmann::json dst) {
    if (!src) return dst;
    if (!src->is_object()) return *src;
    for (auto it = src->begin(); it != src->end(); ++it) {
        if (it.key() == "_class" || it.key() == "__index") continue;
        dst[it.key()] = it.value().is_object() ? deepStripCopy(&it.value()) : it.value();
    }
    return dst;
}

// ---------------------------------------------------------------------------
// JSON files

namespace {
// Deeper files than this are refused: nothing the book saves nests so far.
constexpr int kMaxFileDepth = 64;

// Accepts 1 to 999999999 in plain digits. "0" and "01" are refused, so n - 1 is a valid offset and
// no two keys read as the same number; the end check refuses "12a".
bool wholeNumber(const std::string& k, size_t& out) {
    if (k.empty() || k.size() > 9 || k[0] == '0') return false;
    auto r = std::from_chars(k.data(), k.data() + k.size(), out);
    return r.ec == std::errc() && r.ptr == k.data() + k.size();
}
}  // namespace

bool ScTable::save(const nlohmann::json& t, const std::string& file, engine::BaseDir baseDir) {
    if (baseDir == engine::BaseDir::Resource) {
        line("save: the resource folder is not written: \"" + file + "\"");
        return false;
    }
    const auto path = book_.eng.assets.resolveIn(baseDir, file);
    if (!path) return false;
    std::error_code ec;
    if (std::filesystem::is_directory(*path, ec)) {
        line("save: \"" + file + "\" is a folder");
        return false;
    }
    std::ofstream out(*path, std::ios::binary | std::ios::trunc);
    if (!out) {
        line("save: cannot write \"" + file + "\"");
        return false;
    }
    // Bytes that are not valid UTF-8 become replacement characters; the default handler would
    // throw instead.
    out << t.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // Closing flushes the buffer, so a write error such as a full disk may show only now; hence
    // the second test.
    out.close();
    if (!out) {
        line("save: cannot write \"" + file + "\"");
        return false;
    }
    return true;
}

bool ScTable::stripSave(const nlohmann::json& t, const std::string& file, engine::BaseDir baseDir) {
    const nlohmann::json stripped = t.is_object() ? deepStripCopy(&t) : t;
    return save(stripped, file, baseDir);
}

std::optional<nlohmann::json> ScTable::load(const std::string& file, engine::BaseDir baseDir) {
    const auto path = book_.eng.assets.resolveIn(baseDir, file);
    if (!path) return std::nullopt;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(*path, ec)) {
        line("load: cannot read \"" + file + "\"");
        return std::nullopt;
    }
    std::ifstream in(*path, std::ios::binary);
    std::stringstream text;
    // An empty file sets the fail state on text, not on in, and so is reported below as not JSON.
    text << in.rdbuf();
    if (!in) {
        line("load: cannot read \"" + file + "\"");
        return std::nullopt;
    }
    bool tooDeep = false;
    // Once the limit is passed the flag stays set and the rest is discarded. The flag also tells
    // the two failures apart in the log.
    auto depthCheck = [&](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
        if (depth > kMaxFileDepth) tooDeep = true;
        return !tooDeep;
    };
    auto v = nlohmann::json::parse(text.str(), depthCheck, false);
    if (tooDeep || v.is_discarded()) {
        line(std::string("load: \"") + file + "\" " + (tooDeep ? "nests too deep" : "is not JSON"));
        return std::nullopt;
    }
    return v;
}

// Works from the inside out, so nested lists are rebuilt even where the outer object keeps its
// keys. {"2": "b", "1": "a"} becomes ["a", "b"]; {"1": "a", "3": "c"} stays, since 3 exceeds its 2
// entries.
void ScTable::repairIndicies(nlohmann::json& t) {
    if (t.is_array()) {
        for (auto& v : t) repairIndicies(v);
        return;
    }
    if (!t.is_object()) return;
    for (auto& v : t) repairIndicies(v);
    // Without this an empty object would turn into an empty list.
    if (t.empty()) return;
    std::vector<nlohmann::json*> at(t.size(), nullptr);
    for (auto it = t.begin(); it != t.end(); ++it) {
        size_t n = 0;
        // No value has been moved yet, so giving up here leaves this object whole. There are as
        // many slots as keys and none is taken twice, so finishing the loop means that each slot
        // is filled.
        if (!wholeNumber(it.key(), n) || n > at.size() || at[n - 1]) return;
        at[n - 1] = &it.value();
    }
    // Built apart from t, because the pointers in at lead into t until the values have been moved
    // out.
    nlohmann::json list = nlohmann::json::array();
    for (auto* v : at) list.push_back(std::move(*v));
    t = std::move(list);
}

bool ScTable::kept(const engine::DisplayObject& obj) const {
    // Comparing through a locked pointer keeps a new object at a dead one's address from passing
    // as kept.
    for (auto& w : kept_)
        if (auto p = w.lock(); p && p.get() == &obj) return true;
    return false;
}

void ScTable::cleanGroup(engine::Group& group, const std::vector<engine::ObjectPtr>& keep) {
    std::erase_if(kept_, [](const std::weak_ptr<engine::DisplayObject>& w) { return w.expired(); });
    const auto children = group.children();
    for (size_t i = children.size(); i-- > 0;) {
        const auto& c = children[i];
        // Recorded before the next test reads the list. The list belongs to the ScTable, not to
        // the group, so a child kept once also survives cleans of other groups.
        if (std::find(keep.begin(), keep.end(), c) != keep.end() && !kept(*c)) kept_.push_back(c);
        if (!kept(*c)) c->removeSelf();
    }
}

void ScTable::colorGroup(engine::Group& group, const engine::Color& rgb) {
    line("-----------------");
    const auto children = group.children();
    for (size_t i = children.size(); i-- > 0;) {
        const auto& c = children[i];
        // Groups are tested first and only descended into; leaves that are neither marked strokes
        // nor text keep their colour.
        if (auto* g = dynamic_cast<engine::Group*>(c.get())) {
            colorGroup(*g, rgb);
        } else if (const PageObject* po = pageObject(*c); po && po->strokes) {
            c->fill.color = engine::Color{rgb.r, rgb.g, rgb.b, c->fill.color.a};
        } else if (c->kind == engine::ObjectKind::Text) {
            c->fill.color = engine::Color{rgb.r, rgb.g, rgb.b, c->fill.color.a};
        }
    }
}

// ---------------------------------------------------------------------------
// Printers

namespace {
std::string text(const nlohmann::json& v) {
    return v.is_string() ? "\"" + v.get<std::string>() + "\"" : engine::jsonText(v);
}
std::string typeName(const nlohmann::json& v) {
    if (v.is_string()) return "string";
    if (v.is_number()) return "number";
    if (v.is_boolean()) return "boolean";
    if (v.is_null()) return "nil";
    return "table";
}
// width is a minimum counted in bytes; longer text comes back uncut.
std::string pad(std::string s, int width) {
    if (static_cast<int>(s.size()) < width) s.append(width - s.size(), ' ');
    return s;
}
std::string idOf(const nlohmann::json* v) {
    std::ostringstream s;
    s << "table: " << static_cast<const void*>(v);
    return s.str();
}
}  // namespace

void ScTable::printEntries(const nlohmann::json& v, const std::string& indent, bool listFirst, int closeExtra,
                           std::vector<const nlohmann::json*>& seen) {
    auto one = [&](const std::string& label, const nlohmann::json& val, size_t keyLen) {
        if (val.is_structured()) {
            if (std::find(seen.begin(), seen.end(), &val) != seen.end()) {
                line(indent + "*" + idOf(&val));
                return;
            }
            seen.push_back(&val);
            line(indent + label + idOf(&v) + " {");
            // For the key "ab", print (closeExtra 0) indents the entries by 2 + 8 = 10 and the
            // closing brace by 8; print_r (closeExtra 7) by 3 and 1.
            printEntries(val, indent + std::string(keyLen + 8 - closeExtra, ' '), listFirst, closeExtra, seen);
            line(indent + std::string(keyLen + 6 - closeExtra, ' ') + "}");
        } else {
            line(indent + label + text(val));
        }
    };
    if (v.is_array()) {
        for (size_t i = 0; i < v.size(); ++i) {
            const std::string k = std::to_string(i + 1);
            one((listFirst ? "#[" : "[") + k + "] => ", v[i], k.size());
        }
    } else if (v.is_object()) {
        for (auto it = v.begin(); it != v.end(); ++it) one("[" + it.key() + "] => ", it.value(), it.key().size());
    }
}

void ScTable::print(const nlohmann::json& value) {
    std::vector<const nlohmann::json*> seen{&value};
    if (value.is_structured()) {
        line(idOf(&value) + " {");
        printEntries(value, "  ", true, 0, seen);
        line("}");
    } else {
        line("  " + text(value));
    }
    line("");
}

void ScTable::print_r(const nlohmann::json& value) {
    std::vector<const nlohmann::json*> seen{&value};
    if (value.is_structured()) {
        line(idOf(&value) + " {");
        printEntries(value, " ", false, 7, seen);
        line("}");
    } else {
        line(" " + text(value));
    }
}

void ScTable::kvPrint(const std::map<std::string, std::string>& t) {
    for (auto& [k, v] : t) line("k, v = " + k + " " + v);
}

void ScTable::kvPrint(const nlohmann::json& t) {
    if (!t.is_object()) return;
    for (auto it = t.begin(); it != t.end(); ++it) line("k, v = " + it.key() + " " + text(it.value()));
}

bool ScTable::removeKey(nlohmann::json& t, const std::string& key) {
    line("removing table, key = " + idOf(&t) + " " + key);
    if (!t.is_object()) return false;
    for (auto it = t.begin(); it != t.end(); ++it) {
        line("k, v = " + it.key() + " " + text(it.value()));
        if (it.key() == key) {
            // Erasing invalidates the iterator, so the loop must end here.
            t.erase(it);
            break;
        }
    }
    return false;
}

// An empty table or a plain value prints only the frame here, where dump writes "empty". width is
// the least width of both columns.
void ScTable::dumpu(const nlohmann::json* t, int width, const std::string& footer) {
    line("Table Dump:");
    line("-----");
    if (!t) {
        line("empty");
    } else if (t->is_object()) {
        for (auto it = t->begin(); it != t->end(); ++it)
            line(pad(it.key() + " (string)", width) +
                 " == " + pad(text(it.value()) + " (" + typeName(it.value()) + ")", width));
    } else if (t->is_array()) {
        for (size_t i = 0; i < t->size(); ++i)
            line(pad(std::to_string(i + 1) + " (number)", width) +
                 " == " + pad(text((*t)[i]) + " (" + typeName((*t)[i]) + ")", width));
    }
    line(footer + "-----\n");
}

void ScTable::dump(const nlohmann::json* t, int width, const std::string& footer) {
    line("Table Dump:");
    line("-----");
    const bool none = !t || (t->is_structured() && t->empty()) || !t->is_structured();
    if (none) {
        line("empty");
    } else if (t->is_object()) {  // object keys come sorted
        for (auto it = t->begin(); it != t->end(); ++it)
            line(pad(it.key() + " (string)", width) +
                 " == " + pad(text(it.value()) + " (" + typeName(it.value()) + ")", width));
    } else {
        // The keys sort as text, so a list of ten is shown as 1, 10, 2, 3 and so on, while dumpu
        // keeps number order.
        std::map<std::string, const nlohmann::json*> byKey;
        for (size_t i = 0; i < t->size(); ++i) byKey[std::to_string(i + 1)] = &(*t)[i];
        for (auto& [k, v] : byKey)
            line(pad(k + " (number)", width) + " == " + pad(text(*v) + " (" + typeName(*v) + ")", width));
    }
    line(footer + "-----\n");
}

void ScTable::printGroup(const engine::DisplayObject& obj) {
    line("-----------------");
    auto* g = dynamic_cast<const engine::Group*>(&obj);
    if (!g) {
        line("This object is not a group.");
        return;
    }
    if (!g->name.empty()) line("Group name = " + g->name);
    if (g->numChildren() == 0) {
        line("This is a group with No children");
        return;
    }
    // A lambda cannot call itself by name, so the recursion goes through std::function.
    std::function<void(const engine::Group&)> walk = [&](const engine::Group& grp) {
        // Lowering i inside the test walks from the last child to the first and stops at 0 before
        // the unsigned index could wrap; the labels count from 1.
        for (size_t i = grp.numChildren(); i-- > 0;) {
            auto c = grp.child(i);
            const std::string n = std::to_string(i + 1);
            line("Child [" + n + "] = " + c->name);
            if (!c->name.empty()) line("child [" + n + "] name = " + c->name);
            if (auto* sub = dynamic_cast<const engine::Group*>(c.get())) walk(*sub);
        }
    };
    walk(*g);
}

// Lists the direct children only, last to first, without entering nested groups as printGroup
// does.
void ScTable::gpLevel1Print(const engine::Group& group) {
    for (size_t i = group.numChildren(); i-- > 0;) line("CHILD = " + group.child(i)->name);
}

}  // namespace book
