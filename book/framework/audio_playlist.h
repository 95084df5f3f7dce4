#pragma once
// The music and sound scripts of the pages: for each page id and part number, one
// function that starts, stops, fades and chains clips of the sound player.
//
// STAND-IN: the table and its lookup, with no scripts in it. The music-script module
// replaces this file.
#include <functional>
#include <map>

#include "book/pages/page_module.h"

namespace book {

class Book;

using ScriptFn = std::function<void()>;

class AudioPlaylist {
public:
    explicit AudioPlaylist(Book& b) : book_(b) {}

    // page id -> part number -> script
    std::map<PageId, std::map<int, ScriptFn>> part;

    // The script of a page and part, or null.
    const ScriptFn* script(const PageId& page, int n) const;
    void dispose() {}

private:
    Book& book_;
};

}  // namespace book
