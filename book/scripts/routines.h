#pragma once
// The file check: whether a file of the book's assets can be read.
//
//     if (book::Routines(book).fileExists("images/pg7/extra.png")) { ... }
//
// Names are paths below the asset root: an absolute path or one with ".." forms no path
// and gives false. The book writes no files, so there is no documents or temporary folder
// to look in; the asset root is the only base. Nothing in the book uses it; it is there
// for page scripts.
#include <string_view>

namespace book {

class Book;

class Routines {
public:
    explicit Routines(Book& book) : book_(book) {}

    // True when `name` is a regular file below the asset root that opens for reading (it
    // is closed again at once); false when it does not, or when no path can be formed.
    bool fileExists(std::string_view name) const;

private:
    Book& book_;
};

}  // namespace book
