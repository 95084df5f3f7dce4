// The text file of a language and the layout of its blocks, inline tags and all: the
// input is the file (after one byte of layout options); every block it opens is laid
// out, flattened and looked through, as the page text does.
#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "book/book.h"
#include "book/framework/textmodule.h"
#include "engine/include/engine/engine.h"

namespace {

struct World {
    std::filesystem::path root;
    std::unique_ptr<engine::Engine> eng;
    std::unique_ptr<book::Book> book;
    World() {
        // The process id keeps fuzzers that run side by side from overwriting each other's text
        // file.
        root = std::filesystem::temp_directory_path() / ("orbelune-fuzz-text-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "text");
        // An inline image that "<gdot" finds.
        std::string png = "\x89PNG\r\n\x1a\n";
        // The length is given because the data contains zero bytes, at which a plain C string
        // would end.
        png += std::string("\0\0\0\x0dIHDR\0\0\0\x20\0\0\0\x10\x08\x06\0\0\0\0\0\0\0", 25);
        std::ofstream(root / "text" / "en_dot.png", std::ios::binary) << png;
        engine::DeviceProfile dev;
        engine::parseDeviceSpec("2048x1536@iPad", dev);
        eng = std::make_unique<engine::Engine>(
            engine::EngineOptions{.assetRoot = root.string(), .device = dev, .seed = 1});
        eng->diag.setSilenced(true);
        book = std::make_unique<book::Book>(*eng, book::BookOptions{.goFirstScene = false});
    }
    ~World() {
        // The book was built on a reference to the engine, so it has to go first. The directory
        // goes last, when neither is left to read from it.
        book.reset();
        eng.reset();
        // With an error code the removal reports failure without throwing, which a destructor must
        // not do.
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    // Built on the first input and kept for the whole process, so the engine and book are set up
    // only once. The text file and the Textmodule are new for each input.
    static World w;
    if (size == 0) return 0;
    const uint8_t opts = bytes[0];
    const std::string_view text(reinterpret_cast<const char*>(bytes + 1), size - 1);
    {
        // The inner block closes the stream, so the whole file is written before createLines reads
        // it.
        std::ofstream out(w.root / "text" / "en_text.txt", std::ios::binary | std::ios::trunc);
        out.write(text.data(), std::streamsize(text.size()));
    }
    book::Textmodule tm(*w.book);
    tm.createLines();
    auto page = engine::newGroup(nullptr);
    static const char* const kJustify[] = {"left", "right", "centre", ""};
    int blocks = 0;
    for (const auto& line : tm.lines()) {
        // The counter goes up only for lines that start with "<p", as the first test skips the
        // rest before reaching it. After eight blocks the others are passed over.
        if (line.rfind("<p", 0) != 0 || ++blocks > 8) continue;
        // The key is what stands between "<p" and the first space: "<p12 left" gives "12". Without
        // a space it is the rest of the line. A space can't come before index 2 here, so the
        // subtraction does not wrap.
        const std::string key = line.substr(2, line.find(' ') == std::string::npos ? std::string::npos
                                                                                   : line.find(' ') - 2);
        book::TextConfig cfg{.pageGroup = page, .part = key, .x = 1024, .y = 100};
        // Bit 0 is set here, so opts is odd and the width runs from 4 to 1020. Narrow widths force
        // many line breaks.
        if (opts & 1) cfg.txtWidth = float(opts) * 4;
        // Bits 1 and 2 pick one of the four entries, the last being an empty name.
        cfg.justify = kJustify[(opts >> 1) & 3];
        // Bit 3 wins over bit 4, so a block has a stroke or a shadow but not both.
        if (opts & 8) cfg.stroke = engine::Color{0, 0, 0, 1};
        else if (opts & 16) cfg.shadow = engine::Color{0, 0, 0, 0.5f};
        cfg.wordsync = (opts & 32) != 0;
        // Bit 6 turns this on and bit 7 chooses the start, 1 or 2.
        if (opts & 64) cfg.repos = book::TextRepos{.start = 1 + (opts >> 7), .x = 500, .y = 500};
        auto block = tm.configText(cfg);
        page->insert(block);
        // Runs from 0 to wordCount inclusive, one index more than there are words, so a lookup
        // without a match is tried too.
        for (size_t i = 0; i < size_t(block->wordCount) + 1; ++i) (void)block->word(i);
        for (auto& l : block->lines()) (void)l->lineH;
        (void)block->contentBounds();
        if (!cfg.wordsync) block->snapShot();
        (void)tm.wordCount(key);
    }
    page->removeSelf();
    return 0;
}
