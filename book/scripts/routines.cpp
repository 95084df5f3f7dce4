#include "book/scripts/routines.h"

#include <filesystem>
#include <fstream>

#include "book/book.h"
#include "engine/include/engine/engine.h"

namespace book {

bool Routines::fileExists(std::string_view name, engine::BaseDir baseDir) const {
    const auto path = book_.eng.assets.resolveIn(baseDir, name);
    if (!path) return false;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(*path, ec)) return false;
    std::ifstream in(*path, std::ios::binary);
    return in.is_open();  // closed again as it goes out of scope
}

}  // namespace book
