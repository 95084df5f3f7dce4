/*
 * Turns PNG files into 32-bit surfaces, on worker threads or on the caller's own. A requested path
 * moves from queue_ to busy_ while a worker decodes it, then to ready_, where take or finished
 * hands the picture over and drops the entry. One mutex guards these containers, but decoding runs
 * outside it, so callers can queue and collect while files are read. A failure travels the same
 * way, as a picture with an error and no surface.
 */
#include "engine/sdl/sdl_decode.h"

#include <SDL2/SDL_image.h>

#include <algorithm>

namespace engine::sdl {

DecodedPicture decodePicture(const std::string& path, int maxW, int maxH, bool anyRgba) {
    DecodedPicture d;
    d.path = path;
    if (path.empty()) {
        d.error = "no file given";
        return d;
    }
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw) {
        d.error = "cannot be read";
        return d;
    }
    PictureSurfacePtr loaded;
    // The signature check puts the stream back where it was, so the load starts at the file's
    // beginning.
    if (!IMG_isPNG(rw)) d.error = "not a PNG file";
    else if (loaded.reset(IMG_LoadPNG_RW(rw)); !loaded)
        d.error = std::string("cannot be decoded (") + IMG_GetError() + ")";
    SDL_RWclose(rw);
    if (!loaded) return d;
    const Uint32 format = loaded->format->format;
    PictureSurfacePtr s;
    if (anyRgba && (format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_ABGR8888)) s = std::move(loaded);
    else s.reset(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    loaded.reset();
    if (!s) {
        d.error = std::string("cannot be converted (") + SDL_GetError() + ")";
        return d;
    }
    if (s->w > maxW || s->h > maxH) {
        // The smaller ratio fits both sides and keeps the proportions: 4096x1000 under a 2048x2048
        // limit gives k = 0.5 and 2048x500. The minimum of 1 keeps a very thin picture from losing
        // its last row or column.
        double k = std::min(static_cast<double>(maxW) / s->w, static_cast<double>(maxH) / s->h);
        int nw = std::max(1, static_cast<int>(s->w * k)), nh = std::max(1, static_cast<int>(s->h * k));
        // The stretch needs both surfaces in the same format.
        PictureSurfacePtr small(SDL_CreateRGBSurfaceWithFormat(0, nw, nh, 32, s->format->format));
        if (!small || SDL_SoftStretchLinear(s.get(), nullptr, small.get(), nullptr) != 0) {
            d.error = "too large for the renderer";
            return d;
        }
        d.note = "image '" + path + "' is " + std::to_string(s->w) + "x" + std::to_string(s->h) +
                 ", more than the renderer's largest texture; scaled down to " + std::to_string(nw) + "x" +
                 std::to_string(nh);
        s = std::move(small);
    }
    d.surface = std::move(s);
    return d;
}

PictureDecoder::PictureDecoder(int threads, int maxW, int maxH, bool anyRgba)
    : maxW_(maxW), maxH_(maxH), anyRgba_(anyRgba) {
    for (int i = 0; i < std::max(1, threads); ++i) threads_.emplace_back([this] { work(); });
}

PictureDecoder::~PictureDecoder() {
    {
        std::lock_guard<std::mutex> lock(m_);
        // Set under the lock, so a worker about to sleep cannot miss the wake-up. One in the
        // middle of a picture finishes it before its join returns.
        stop_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
}

void PictureDecoder::request(const std::string& path) {
    {
        std::lock_guard<std::mutex> lock(m_);
        if (busy_.count(path)) {
            dropped_.erase(path);  // wanted again while still being decoded
            return;
        }
        if (ready_.count(path) || std::find(queue_.begin(), queue_.end(), path) != queue_.end()) return;
        queue_.push_back(path);
    }
    wake_.notify_one();
}

DecodedPicture PictureDecoder::take(const std::string& path) {
    std::unique_lock<std::mutex> lock(m_);
    dropped_.erase(path);
    for (;;) {
        if (auto it = ready_.find(path); it != ready_.end()) {
            DecodedPicture d = std::move(it->second);
            ready_.erase(it);
            return d;
        }
        // Another caller's finished may have collected the picture before this thread woke; it is
        // then decoded again below.
        if (!busy_.count(path)) break;
        done_.wait(lock);
    }
    // Not begun (or never asked for): quicker here than behind the queue.
    if (auto q = std::find(queue_.begin(), queue_.end(), path); q != queue_.end()) queue_.erase(q);
    lock.unlock();
    return decodePicture(path, maxW_, maxH_, anyRgba_);
}

std::vector<DecodedPicture> PictureDecoder::finished(size_t maxBytes) {
    std::vector<DecodedPicture> out;
    std::lock_guard<std::mutex> lock(m_);
    size_t bytes = 0;
    // The total is tested before a picture is added, so the last may overshoot: with a 12 MB limit
    // and 8 MB pictures, two are handed over. Failed pictures count as no bytes.
    for (auto it = ready_.begin(); it != ready_.end() && (out.empty() || bytes < maxBytes);) {
        if (const SDL_Surface* s = it->second.surface.get()) bytes += static_cast<size_t>(s->pitch) * s->h;
        out.push_back(std::move(it->second));
        it = ready_.erase(it);
    }
    return out;
}

void PictureDecoder::forget(const std::string& path) {
    std::lock_guard<std::mutex> lock(m_);
    if (auto q = std::find(queue_.begin(), queue_.end(), path); q != queue_.end()) queue_.erase(q);
    ready_.erase(path);
    if (busy_.count(path)) dropped_.insert(path);  // the worker frees it when done
}

void PictureDecoder::work() {
    std::unique_lock<std::mutex> lock(m_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        if (stop_) return;
        std::string path = std::move(queue_.front());
        queue_.pop_front();
        // Marked under the same lock that took it off the queue, so request cannot queue it again
        // in between.
        busy_.insert(path);
        lock.unlock();
        DecodedPicture d = decodePicture(path, maxW_, maxH_, anyRgba_);
        lock.lock();
        busy_.erase(path);
        if (dropped_.erase(path)) continue;
        ready_[path] = std::move(d);
        done_.notify_all();
    }
}

}  // namespace engine::sdl
