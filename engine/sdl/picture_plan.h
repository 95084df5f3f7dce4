#pragma once
// The pictures each page shows as it arrives, page by page in the order of a read, with
// the last part of each page. A headless read writes it; a window reads it and, when the
// last part of a page starts, decodes the pictures of the page that follows, so that the
// next page does not wait for them on its first frame.
#include <optional>
#include <string>
#include <vector>

namespace engine::sdl {

class PicturePlan {
public:
    struct Page {
        std::string id;
        int lastPart = 0;
        std::vector<std::string> pictures;  // asset paths, in drawing order
    };

    // Nothing, with the reason in *error, for text that is not such a plan.
    static std::optional<PicturePlan> parse(const std::string& text, std::string* error);
    std::string json() const;

    // Recording. A page seen again (a second read) keeps what it had.
    void pageShown(const std::string& id);
    void partPlayed(const std::string& id, int n);
    void addPictures(const std::string& id, const std::vector<std::string>& assetPaths);

    // The pictures to decode ahead when part n of page `id` starts: those of the page
    // after it, when that part is the page's last; else null.
    const std::vector<std::string>* upcoming(const std::string& id, int n) const;
    const std::vector<Page>& pages() const { return pages_; }

    // The picture set the plan was made with ("" or "@2": a file's name ends with it before
    // ".png"), and an asset path of the plan in another set.
    std::string suffix;
    std::string inSet(const std::string& assetPath, const std::string& set) const;

private:
    Page* find(const std::string& id);
    std::vector<Page> pages_;
    std::vector<bool> recorded_;  // whether a page's entry is closed (seen before its latest show)
};

}  // namespace engine::sdl
