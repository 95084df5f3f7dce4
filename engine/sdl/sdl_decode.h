#pragma once
// Pictures decoded off the main thread: worker threads read PNG files into surfaces
// (SDL_image decodes safely there); the drawer makes the textures on the main thread.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <SDL2/SDL.h>

namespace engine::sdl {

struct PictureSurfaceFree {
    void operator()(SDL_Surface* s) const {
        if (s) SDL_FreeSurface(s);
    }
};
using PictureSurfacePtr = std::unique_ptr<SDL_Surface, PictureSurfaceFree>;

struct DecodedPicture {
    std::string path;
    PictureSurfacePtr surface;  // ARGB8888 (or ABGR8888 when asked); null when the file cannot be had
    std::string error;          // why there is no surface
    std::string note;           // a line to tell with the picture (it was scaled down)
};

// Reads one picture: PNG only (by signature), scaled down to fit maxW x maxH. With
// `anyRgba` a picture read as 32-bit RGBA in either byte order stays in it (a renderer that
// takes both saves a copy of its pixels).
DecodedPicture decodePicture(const std::string& path, int maxW, int maxH, bool anyRgba = false);

class PictureDecoder {
public:
    PictureDecoder(int threads, int maxW, int maxH, bool anyRgba = false);
    ~PictureDecoder();
    PictureDecoder(const PictureDecoder&) = delete;
    PictureDecoder& operator=(const PictureDecoder&) = delete;

    // Queues a file (once: a file queued, being decoded or decoded is not queued again).
    void request(const std::string& path);
    // The picture of a file now: waits while a worker decodes it, and decodes it on this
    // thread when no worker has begun it.
    DecodedPicture take(const std::string& path);
    // Pictures decoded so far, without waiting: all of them, or as many as make up
    // `maxBytes` of pixels (at least one); the rest stay for later, or for take.
    std::vector<DecodedPicture> finished(size_t maxBytes = SIZE_MAX);
    // Drops a file that is no longer wanted: out of the queue, its picture freed.
    void forget(const std::string& path);

private:
    void work();

    const int maxW_, maxH_;
    const bool anyRgba_;
    std::mutex m_;
    std::condition_variable wake_, done_;
    std::deque<std::string> queue_;
    std::set<std::string> busy_;
    std::set<std::string> dropped_;  // forgotten while a worker decodes them
    std::map<std::string, DecodedPicture> ready_;
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace engine::sdl
