// Puts a rendered screen in the window as a CRT showed it: the whole picture, 320x200 or
// 720x400 alike, stretched to 4:3, as large as the window allows, with black bars. The
// picture is scaled on the CPU (see PictureScaler) and only the rows that changed are
// uploaded, through a streaming texture the size of the picture, which the renderer
// then copies one to one.
#pragma once
#include <SDL2/SDL_rect.h>
#include <SDL2/SDL_render.h>
#include <SDL2/SDL_video.h>

#include <memory>
#include <string>

#include "screen_render.h"
#include "scaler.h"

// The largest 4:3 rectangle centred in an output of w x h pixels.
SDL_Rect PictureRect(int w, int h);

class Presenter {
 public:
  // Null, with a message, when no renderer can be made for the window.
  static std::unique_ptr<Presenter> Create(SDL_Window* window, std::string* error);
  ~Presenter();

  // Shows a picture: a new one, or the last one again when the window changed size or
  // was uncovered (`whole`: draw everything; otherwise only what changed is scaled,
  // uploaded and, where the renderer keeps its picture, drawn).
  void Show(const ScreenImage& image, bool whole);
  // The renderer lost its textures: make them again at the next Show.
  void Reset();

  SDL_Renderer* renderer() const { return renderer_; }
  const char* RendererName() const { return rendererName_; }
  // Where the picture is in the window's output, as last drawn.
  SDL_Rect picture() const { return picture_; }

 private:
  Presenter() = default;
  // Scales and uploads; the output rows that changed in [*first, *end). True when the
  // whole texture was made anew.
  bool Upload(const ScreenImage& image, int* first, int* end);

  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int textureW_ = 0, textureH_ = 0;
  SDL_Rect picture_{};
  PictureScaler scaler_;
  bool keepsPicture_ = false;
  const char* rendererName_ = "";
};
