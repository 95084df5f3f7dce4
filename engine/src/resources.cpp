/*
 * Turns relative names into file paths under a chosen base folder, reads files through them, and
 * walks UTF-8 text. Names pass one shared check before a file is opened, and a refused or
 * unreadable one comes back as an empty optional, or as false from the existence test. The UTF-8
 * functions share one decoder that gives 0 for a bad byte, and each decides what that means: one
 * character, a failure, or a replacement.
 */
#include "engine/include/engine/resources.h"

#include <fstream>
#include <iterator>

#include "engine/include/engine/diag.h"

namespace engine {

namespace {

// Why a relative path may not be used, or empty when it is fine.
std::string refusal(std::string_view p) {
    if (p.empty()) return "empty path";
    if (p.front() == '/' || p.front() == '\\') return "absolute path";
    // Catches drive forms such as "C:" with or without a slash after them; any other name with a
    // colon in second place is refused too.
    if (p.size() >= 2 && p[1] == ':') return "absolute path";
    if (p.find('\0') != std::string_view::npos) return "NUL in path";
    size_t start = 0;
    // Pieces are compared whole, between slashes of either kind, so "a/../b" is refused while
    // "a..b" passes.
    while (start <= p.size()) {
        size_t end = p.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = p.size();
        if (p.substr(start, end - start) == "..") return "\"..\" in path";
        start = end + 1;
    }
    return {};
}

std::optional<std::string> slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return data;
}

}  // namespace

std::optional<std::string> Assets::resolve(std::string_view relative) const {
    const std::string why = refusal(relative);
    if (!why.empty()) {
        if (diag_) diag_->line("asset path refused (" + why + "): \"" + std::string(relative) + "\"");
        return std::nullopt;
    }
    // With no root the name is returned as it is, and so opens relative to the working directory.
    if (root_.empty()) return std::string(relative);
    if (root_.back() == '/') return root_ + std::string(relative);
    return root_ + "/" + std::string(relative);
}

// Matches the root as a whole folder name: for root "data" n is 5, so "data/a" passes,
// "database/a" fails because path[4] is no slash, and "data/" fails for having nothing after it.
// The size test must come first, as it keeps path[n - 1] in range.
bool Assets::resolvedHere(std::string_view path) const {
    if (root_.empty()) return false;
    const std::string_view root(root_);
    const size_t n = root.back() == '/' ? root.size() : root.size() + 1;
    return path.size() > n && path.substr(0, root.size()) == root && path[n - 1] == '/';
}

void Assets::setFolder(BaseDir base, std::string dir) {
    if (base == BaseDir::Documents) documents_ = std::move(dir);
    else if (base == BaseDir::Temporary) temporary_ = std::move(dir);
    else root_ = std::move(dir);
}

const std::string& Assets::folder(BaseDir base) const {
    if (base == BaseDir::Documents) return documents_;
    if (base == BaseDir::Temporary) return temporary_;
    return root_;
}

std::optional<std::string> Assets::resolveIn(BaseDir base, std::string_view relative) const {
    if (base == BaseDir::Resource) return resolve(relative);
    const std::string& dir = folder(base);
    const char* what = base == BaseDir::Documents ? "documents" : "temporary";
    // Unlike an empty resource root, an empty folder here is a failure, so these files never land
    // in the working directory by default.
    if (dir.empty()) {
        if (diag_) diag_->line(std::string("no ") + what + " folder for \"" + std::string(relative) + "\"");
        return std::nullopt;
    }
    const std::string why = refusal(relative);
    if (!why.empty()) {
        if (diag_) diag_->line(std::string(what) + " path refused (" + why + "): \"" + std::string(relative) + "\"");
        return std::nullopt;
    }
    return dir.back() == '/' ? dir + std::string(relative) : dir + "/" + std::string(relative);
}

// Tests by opening the file for reading, so one that cannot be opened counts as absent. A refused
// name gives a plain false, without the diagnostic line that resolve writes.
bool Assets::exists(std::string_view relative) const {
    if (!refusal(relative).empty()) return false;
    const std::string full = root_.empty() ? std::string(relative) : root_ + "/" + std::string(relative);
    std::ifstream in(full, std::ios::binary);
    return bool(in);
}

std::optional<std::string> Assets::readBytes(std::string_view relative) const {
    auto full = resolve(relative);
    if (!full) return std::nullopt;
    auto data = slurp(*full);
    if (!data && diag_) diag_->line("cannot read file \"" + std::string(relative) + "\"");
    return data;
}

std::optional<std::string> Assets::readText(std::string_view relative) const {
    auto full = resolve(relative);
    if (!full) return std::nullopt;
    auto data = slurp(*full);
    if (!data) {
        if (diag_) diag_->line("cannot read text file \"" + std::string(relative) + "\"");
        return std::nullopt;
    }
    // Drops a UTF-8 byte order mark so that callers see text from the first character. The casts
    // matter where char is signed, since 0xEF would compare as a negative number.
    if (data->size() >= 3 && (unsigned char)(*data)[0] == 0xEF && (unsigned char)(*data)[1] == 0xBB &&
        (unsigned char)(*data)[2] == 0xBF)
        data->erase(0, 3);
    return data;
}

std::optional<std::pair<int, int>> Assets::pngSize(std::string_view relative) const {
    auto full = resolve(relative);
    if (!full) return std::nullopt;
    std::ifstream in(*full, std::ios::binary);
    if (!in) return std::nullopt;
    char h[24] = {};
    in.read(h, sizeof h);
    // Passing on just the bytes really read lets a short file fail the length test there.
    return pngHeaderSize(std::string_view(h, size_t(in.gcount())));
}

// Needs the first 24 bytes: signature at 0, chunk name at 12, then width at 16 and height at 20,
// high byte first. The bytes 00 00 01 00 read as 256.
std::optional<std::pair<int, int>> pngHeaderSize(std::string_view bytes) {
    if (bytes.size() < 24) return std::nullopt;
    const auto h = [&](size_t i) { return (unsigned char)bytes[i]; };
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    for (size_t i = 0; i < 8; ++i)
        if (h(i) != sig[i]) return std::nullopt;
    if (h(12) != 'I' || h(13) != 'H' || h(14) != 'D' || h(15) != 'R') return std::nullopt;
    auto be = [&](size_t o) {
        return (uint32_t(h(o)) << 24) | (uint32_t(h(o + 1)) << 16) | (uint32_t(h(o + 2)) << 8) | h(o + 3);
    };
    const uint32_t w = be(16), ht = be(20);
    if (w == 0 || ht == 0 || w > 0x7fffffffu || ht > 0x7fffffffu) return std::nullopt;
    return std::make_pair(int(w), int(ht));
}

// ---- UTF-8 -----------------------------------------------------------------

namespace {

// Length of the well-formed sequence at s[i], or 0 when the byte there starts none.
size_t seqLen(std::string_view s, size_t i) {
    const auto b = [&](size_t k) { return (unsigned char)s[k]; };
    const unsigned char c = b(i);
    if (c < 0x80) return 1;
    size_t n;
    uint32_t cp;
    // C0 and C1 could begin nothing but overlong forms, and F5 upwards would exceed U+10FFFF, so
    // they fall through to 0.
    if (c >= 0xC2 && c <= 0xDF) n = 2, cp = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF) n = 3, cp = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4) n = 4, cp = c & 0x07;
    else return 0;
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        // Six bits join per continuation byte: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    if (n == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) return 0;  // overlong, surrogate
    if (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) return 0;
    return n;
}

// Byte length of the character at i: a bad byte counts as one character.
size_t charLen(std::string_view s, size_t i) {
    // Never returning 0 is what keeps the counting and slicing loops moving.
    const size_t n = seqLen(s, i);
    return n ? n : 1;
}

}  // namespace

size_t utf8Length(std::string_view s) {
    size_t count = 0;
    for (size_t i = 0; i < s.size(); i += charLen(s, i)) ++count;
    return count;
}

// Start and count are in characters, not bytes: for "aéb", start 1 and count 1 skip one byte and
// return the two bytes of "é". Values past the end are cut to what is there.
std::string utf8Sub(std::string_view s, size_t start, size_t count) {
    size_t i = 0, ch = 0;
    while (i < s.size() && ch < start) i += charLen(s, i), ++ch;
    const size_t from = i;
    ch = 0;
    while (i < s.size() && ch < count) i += charLen(s, i), ++ch;
    return std::string(s.substr(from, i - from));
}

bool utf8Valid(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const size_t n = seqLen(s, i);
        if (!n) return false;
        i += n;
    }
    return true;
}

std::string utf8Sanitize(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const size_t n = seqLen(s, i);
        if (n) {
            out.append(s.substr(i, n));
            i += n;
        } else {
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return out;
}

}  // namespace engine
