#include "presenter.h"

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

std::unique_ptr<Presenter> Presenter::Create(SDL_Window* window, std::string* error) {
  std::unique_ptr<Presenter> p(new Presenter);
  // The picture is scaled on the CPU, so the renderer only copies it one to one: SDL's
  // software renderer does that into the window's own surface, which X receives
  // straight from shared memory and which keeps what was drawn, so a blinking cursor
  // costs a few rows. OpenGL would redraw the whole window every time, and without a
  // GPU (a virtual X server) that is rasterized on the CPU. The SDL_RENDER_DRIVER and
  // SDL_FRAMEBUFFER_ACCELERATION variables still choose otherwise.
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // No vsync: the emulated display runs at 70 Hz and the host's rarely does; waiting on
  // the host's retrace would hold the machine back.
  p->renderer_ = SDL_CreateRenderer(window, -1, 0);
  if (!p->renderer_) p->renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!p->renderer_) {
    *error = std::string("cannot make a renderer: ") + SDL_GetError();
    return nullptr;
  }
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(p->renderer_, &info) == 0) {
    p->rendererName_ = info.name;
    // The software renderer draws into the window's surface, which keeps what was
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
