#include "sdl/presenter.h"

#include <SDL2/SDL_hints.h>

#include <algorithm>
#include <cstring>

SDL_Rect PictureRect(int w, int h) {
  SDL_Rect r{0, 0, w, h};
  if (static_cast<int64_t>(w) * 3 > static_cast<int64_t>(h) * 4) {
    r.w = static_cast<int>((static_cast<int64_t>(h) * 4 + 1) / 3);
  } else {
    r.h = static_cast<int>((static_cast<int64_t>(w) * 3 + 2) / 4);
  }
  r.w = std::max(1, std::min(r.w, w));
  r.h = std::max(1, std::min(r.h, h));
  r.x = (w - r.w) / 2;
  r.y = (h - r.h) / 2;
  return r;
}

namespace {

// Whether the renderer draws through OpenGL that the CPU itself rasterizes (no GPU, as
// under a virtual X server): then SDL's plain software renderer is much cheaper, since
// it can redraw just the rows that changed.
bool OnEmulatedGpu(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned int);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!getString) return false;
  const char* name = reinterpret_cast<const char*>(getString(0x1F01));  // GL_RENDERER
  if (!name) return false;
  for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
    if (std::strstr(name, soft)) return true;
  return false;
}

}  // namespace

std::unique_ptr<Presenter> Presenter::Create(SDL_Window* window, std::string* error) {
  std::unique_ptr<Presenter> p(new Presenter);
  // No vsync: the emulated display runs at 70 Hz and the host's rarely does; waiting on
  // the host's retrace would hold the machine back.
  p->renderer_ = SDL_CreateRenderer(window, -1, 0);
  const char* chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  if (p->renderer_ && !(chosen && *chosen) && OnEmulatedGpu(p->renderer_)) {
    SDL_DestroyRenderer(p->renderer_);
    // The window surface straight to the X server, not through OpenGL again.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    p->renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!p->renderer_) {
    *error = std::string("cannot make a renderer: ") + SDL_GetError();
    return nullptr;
  }
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(p->renderer_, &info) == 0) {
    p->rendererName_ = info.name;
    // The software renderer draws into the window's own surface, which keeps what was
    // drawn; the others must draw the whole picture every time.
    p->keepsPicture_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  }
  SDL_SetRenderDrawColor(p->renderer_, 0, 0, 0, 255);
  SDL_RenderClear(p->renderer_);
  SDL_RenderPresent(p->renderer_);
  return p;
}

Presenter::~Presenter() {
  Reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
}

void Presenter::Reset() {
  if (texture_) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
  textureW_ = textureH_ = 0;
}

bool Presenter::Upload(const ScreenImage& image, int* first, int* end) {
  bool all = false;
  scaler_.Update(image, picture_.w, picture_.h, first, end);
  if (!texture_ || textureW_ != picture_.w || textureH_ != picture_.h) {
    Reset();
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, picture_.w,
                                 picture_.h);
    if (!texture_) return false;
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    textureW_ = picture_.w;
    textureH_ = picture_.h;
    all = true;
  }
  if (all) {
    *first = 0;
    *end = picture_.h;
  }
  if (*first >= *end) return all;
  SDL_Rect rows{0, *first, picture_.w, *end - *first};
  SDL_UpdateTexture(texture_, &rows, scaler_.pixels() + static_cast<size_t>(*first) * picture_.w, picture_.w * 4);
  return all;
}

void Presenter::Show(const ScreenImage& image, bool whole) {
  int outW, outH;
  if (SDL_GetRendererOutputSize(renderer_, &outW, &outH) != 0) return;
  SDL_Rect picture = PictureRect(outW, outH);
  if (!SDL_RectEquals(&picture, &picture_)) whole = true;
  picture_ = picture;
  int first, end;
  if (Upload(image, &first, &end)) whole = true;
  if (!texture_) return;
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  if (whole || !keepsPicture_) {
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &picture_);
  } else if (first < end) {
    SDL_Rect rows{0, first, picture_.w, end - first};
    SDL_Rect into{picture_.x, picture_.y + first, picture_.w, end - first};
    SDL_RenderCopy(renderer_, texture_, &rows, &into);
  } else {
    return;
  }
  SDL_RenderPresent(renderer_);
}
