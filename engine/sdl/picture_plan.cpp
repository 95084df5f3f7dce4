/*
 * Turns the list of pages and their pictures into JSON and back, fills it while a read goes on,
 * and answers which pictures come next. pages_ and recorded_ grow in step, so one index serves
 * both. pageShown opens an entry, partPlayed and addPictures fill it while its flag is false, and
 * the next pageShown closes it; parsed entries start closed.
 */
#include "engine/sdl/picture_plan.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace engine::sdl {

std::optional<PicturePlan> PicturePlan::parse(const std::string& text, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<PicturePlan> {
        if (error) *error = why;
        return std::nullopt;
    };
    // With exceptions switched off, malformed text comes back as a discarded value, which the next
    // line turns into an error.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return fail("not a JSON object");
    const auto pages = j.find("pages");
    if (pages == j.end() || !pages->is_array()) return fail("no list of pages");
    PicturePlan plan;
    if (j.contains("suffix") && j["suffix"].is_string()) plan.suffix = j["suffix"].get<std::string>();
    for (const auto& p : *pages) {
        if (!p.is_object() || !p.contains("page") || !p["page"].is_string()) return fail("a page without an id");
        Page page{.id = p["page"].get<std::string>(), .lastPart = 0, .pictures = {}};
        if (p.contains("lastPart") && p["lastPart"].is_number_integer()) page.lastPart = p["lastPart"].get<int>();
        if (p.contains("pictures") && p["pictures"].is_array())
            for (const auto& f : p["pictures"])
                if (f.is_string()) page.pictures.push_back(f.get<std::string>());
        plan.pages_.push_back(std::move(page));
        plan.recorded_.push_back(true);
    }
    return plan;
}

std::string PicturePlan::json() const {
    nlohmann::json pages = nlohmann::json::array();
    for (const Page& p : pages_) pages.push_back({{"page", p.id}, {"lastPart", p.lastPart}, {"pictures", p.pictures}});
    return nlohmann::json{{"suffix", suffix}, {"pages", pages}}.dump(1) + "\n";
}

std::string PicturePlan::inSet(const std::string& assetPath, const std::string& set) const {
    const std::string ext = ".png";
    if (set == suffix || assetPath.size() < ext.size() + suffix.size() ||
        assetPath.compare(assetPath.size() - ext.size(), ext.size(), ext) != 0)
        return assetPath;
    std::string base = assetPath.substr(0, assetPath.size() - ext.size());
    if (!suffix.empty()) {
        if (base.size() < suffix.size() || base.compare(base.size() - suffix.size(), suffix.size(), suffix) != 0)
            return assetPath;  // a picture of its own set (its row chose it)
        base.resize(base.size() - suffix.size());
    } else if (base.size() >= 2 && base.compare(base.size() - 2, 2, "@2") == 0) {
        return assetPath;
    }
    return base + set + ext;
}

PicturePlan::Page* PicturePlan::find(const std::string& id) {
    for (Page& p : pages_)
        if (p.id == id) return &p;
    return nullptr;
}

void PicturePlan::pageShown(const std::string& id) {
    // The page shown before is done with.
    std::fill(recorded_.begin(), recorded_.end(), true);
    // A known page stays closed, so later parts and pictures reported for it are ignored.
    if (find(id)) return;
    pages_.push_back(Page{.id = id, .lastPart = 0, .pictures = {}});
    recorded_.push_back(false);
}

void PicturePlan::partPlayed(const std::string& id, int n) {
    // The highest part wins: part 3 followed by part 1 leaves 3.
    for (size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i].id == id && !recorded_[i]) pages_[i].lastPart = std::max(pages_[i].lastPart, n);
}

void PicturePlan::addPictures(const std::string& id, const std::vector<std::string>& assetPaths) {
    for (size_t i = 0; i < pages_.size(); ++i) {
        if (pages_[i].id != id || recorded_[i]) continue;
        auto& have = pages_[i].pictures;
        for (const std::string& f : assetPaths)
            if (std::find(have.begin(), have.end(), f) == have.end()) have.push_back(f);
    }
}

// A lastPart of 0 means that no part was recorded, and the final page has no successor; both give
// null. With lastPart 4, parts 4 and up return the next page's list. The pointer leads into
// pages_, so it holds only until the plan changes.
const std::vector<std::string>* PicturePlan::upcoming(const std::string& id, int n) const {
    for (size_t i = 0; i + 1 < pages_.size(); ++i)
        if (pages_[i].id == id)
            return n >= pages_[i].lastPart && pages_[i].lastPart > 0 ? &pages_[i + 1].pictures : nullptr;
    return nullptr;
}

}  // namespace engine::sdl
