#pragma once
// The book inside the app: start-up, and the runner's book-specific commands.
#include <memory>
#include <string>

namespace engine {
class Engine;
namespace headless {
class Runner;
}
}  // namespace engine

namespace app {

struct BookApp;
struct BookAppDeleter {
    void operator()(BookApp* p) const;
};
using BookAppPtr = std::unique_ptr<BookApp, BookAppDeleter>;

// Builds the book over the engine and runs its start-up.
BookAppPtr startBook(engine::Engine& eng);

// The suffix of the picture set the book shows on this device ("" or "@2").
std::string pictureSuffix(const BookApp& app);

// Whether the book has a page of that id (one that can show, and that --until can wait on).
bool hasPage(const BookApp& app, const std::string& id);

// The script's "page", "set" and "orientation" commands, and autoplay on pages that
// wait for a control other than an armed tap target.
void wireRunner(BookApp& app, engine::headless::Runner& runner);

}  // namespace app
