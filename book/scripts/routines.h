#pragma once
// The file check: whether a file can be read in one of the app's folders.
//
//     if (book::Routines(book).fileExists("images/pg7/extra.png")) { ... }
//     if (book::Routines(book).fileExists("progress.json", engine::BaseDir::Documents)) { ... }
//
// Names are paths inside the folder: an absolute path or one with ".." forms no path and
// gives false, and so does a writable folder that the run has not got. Nothing in the
// book uses it; it is there for page scripts.
#include <string_view>

#include "engine/include/engine/resources.h"

namespace book {

class Book;

class Routines {
public:
    explicit Routines(Book& book) : book_(book) {}

    // True when `name` is a regular file in `baseDir` (the resource folder, the asset
    // root, by default) that opens for reading (it is closed again at once); false when it
    // does not, or when no path can be formed.
    bool fileExists(std::string_view name, engine::BaseDir baseDir = engine::BaseDir::Resource) const;

private:
    Book& book_;
};

}  // namespace book
