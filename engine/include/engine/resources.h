#pragma once
// The asset root: every path the book asks for resolves inside it.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Diagnostics;

// The folders a path may be given in: the asset (resource) root, and the app's two
// writable folders. Every path is relative to its folder and stays inside it.
enum class BaseDir { Resource, Documents, Temporary };

class Assets {
public:
    Assets() = default;
    Assets(std::string root, Diagnostics* diag) : root_(std::move(root)), diag_(diag) {}
    const std::string& root() const { return root_; }
    void setRoot(std::string r) { root_ = std::move(r); }
    void setDiagnostics(Diagnostics* d) { diag_ = d; }

    // Full file-system path for a relative asset path; nothing (with a diagnostic)
    // for an absolute path, a path with "..", or an empty path.
    std::optional<std::string> resolve(std::string_view relative) const;
    // Whether a path is one that resolve() gave: the root and its separator, then more.
    bool resolvedHere(std::string_view path) const;
    bool exists(std::string_view relative) const;
    // A UTF-8 text file (a leading BOM is dropped). Nothing, with a diagnostic, when missing.
    std::optional<std::string> readText(std::string_view relative) const;
    std::optional<std::string> readBytes(std::string_view relative) const;
    // Pixel size of a PNG file from its header; nothing when missing or not a PNG.
    std::optional<std::pair<int, int>> pngSize(std::string_view relative) const;

    // The writable folders (empty: none). The owner sets them: on the desktop the per-user
    // data folder and the system's temporary folder; headless runs a folder given to them.
    void setFolder(BaseDir base, std::string dir);
    const std::string& folder(BaseDir base) const;
    // Full path of `relative` in `base`; nothing (with a diagnostic) for a refused path or
    // a writable folder that is not set.
    std::optional<std::string> resolveIn(BaseDir base, std::string_view relative) const;

private:
    std::string root_{};
    std::string documents_{}, temporary_{};
    Diagnostics* diag_ = nullptr;
};

// Pixel size from the first 24 bytes of a PNG file (signature and IHDR); nothing when
// they are not those of a PNG or give a side of 0 or beyond 2^31 - 1.
std::optional<std::pair<int, int>> pngHeaderSize(std::string_view bytes);

// Character-wise UTF-8 helpers. Invalid bytes count as one character each.
size_t utf8Length(std::string_view s);
std::string utf8Sub(std::string_view s, size_t start, size_t count);  // 0-based, in characters
bool utf8Valid(std::string_view s);
std::string utf8Sanitize(std::string_view s);  // replaces invalid bytes with U+FFFD

}  // namespace engine
