// contactsheet: one PNG with a thumbnail of every page picture of the asset tree.
//
//   contactsheet --assets <asset dir> --out <file.png> [--columns N] [--cell PIXELS]

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  fs::path assets, out;
  std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  int columns = 24, cell = 160;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--assets") assets = argv[i + 1];
    else if (a == "--out") out = argv[i + 1];
    else if (a == "--columns") columns = std::max(1, std::atoi(argv[i + 1]));
    else if (a == "--cell") cell = std::max(32, std::atoi(argv[i + 1]));
    else if (a == "--font") font = argv[i + 1];
  }
  if (assets.empty() || out.empty()) {
    std::fprintf(stderr, "usage: contactsheet --assets DIR --out FILE.png\n");
    return 2;
  }
  // The full-size pictures of every images/ folder, in path order.
  std::vector<fs::path> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(assets / "images", ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const auto& p = it->path();
    if (p.extension() == ".png" && p.stem().string().find('@') == std::string::npos) files.push_back(p);
  }
  std::sort(files.begin(), files.end());
  if (files.empty()) {
    std::fprintf(stderr, "contactsheet: no pictures under %s\n", (assets / "images").c_str());
    return 1;
  }
  IMG_Init(IMG_INIT_PNG);
  TTF_Init();
  TTF_Font* f = TTF_OpenFont(font.c_str(), 11);
  const int label = 16;
  int rows = static_cast<int>((files.size() + columns - 1) / columns);
  SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, columns * cell, rows * (cell + label), 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(sheet, nullptr, SDL_MapRGBA(sheet->format, 70, 70, 78, 255));
  for (std::size_t i = 0; i < files.size(); ++i) {
    int cx = static_cast<int>(i % columns) * cell, cy = static_cast<int>(i / columns) * (cell + label);
    SDL_Rect bg{cx + 2, cy + 2, cell - 4, cell - 4};
    SDL_FillRect(sheet, &bg, SDL_MapRGBA(sheet->format, 120, 120, 130, 255));
    if (SDL_Surface* img = IMG_Load(files[i].c_str())) {
      double s = std::min((cell - 6.0) / img->w, (cell - 6.0) / img->h);
      SDL_Rect dst{0, 0, std::max(1, static_cast<int>(img->w * s)), std::max(1, static_cast<int>(img->h * s))};
      dst.x = cx + (cell - dst.w) / 2;
      dst.y = cy + (cell - dst.h) / 2;
      SDL_SetSurfaceBlendMode(img, SDL_BLENDMODE_BLEND);
      SDL_BlitScaled(img, nullptr, sheet, &dst);
      SDL_FreeSurface(img);
    }
    if (f) {
      std::string name = fs::relative(files[i], assets / "images").replace_extension().string();
      if (SDL_Surface* t = TTF_RenderUTF8_Blended(f, name.c_str(), SDL_Color{255, 255, 255, 255})) {
        SDL_Rect src{0, 0, std::min(t->w, cell - 4), t->h};
        SDL_Rect dst{cx + 2, cy + cell, src.w, src.h};
        SDL_BlitSurface(t, &src, sheet, &dst);
        SDL_FreeSurface(t);
      }
    }
  }
  int rc = IMG_SavePNG(sheet, out.c_str()) == 0 ? 0 : 1;
  if (rc) std::fprintf(stderr, "contactsheet: cannot write %s\n", out.c_str());
  else std::printf("contactsheet: %zu pictures in %s\n", files.size(), out.c_str());
  SDL_FreeSurface(sheet);
  if (f) TTF_CloseFont(f);
  TTF_Quit();
  IMG_Quit();
  return rc;
}
