#pragma once

#include <SDL.h>

#include <memory>

namespace eng {

// Shows part of an OpenGL window's back buffer on the window (GLX_MESA_copy_sub_buffer), where the
// X11 display offers it: a change to a small part of a still picture is then shown without the
// buffer swap, for which the whole output must have been drawn (on a software rasteriser such as
// llvmpipe, copying a whole window's picture was most of what a still screen cost).
class GlxSubBufferCopy {
 public:
  // Null when the window is not an OpenGL one on X11 or the display lacks the extension.
  static std::unique_ptr<GlxSubBufferCopy> create(SDL_Window* window);

  // Copies `outputPixels` (from the output's top-left, as SDL draws) of the current context's back
  // buffer to the window, once what was drawn there is done.
  void copy(const SDL_Rect& outputPixels, int outputHeight) const;

 private:
  using CopySubBuffer = void (*)(void* display, unsigned long drawable, int x, int y, int width, int height);
  using Flush = void (*)();
  GlxSubBufferCopy() = default;

  void* display_ = nullptr;
  unsigned long drawable_ = 0;
  CopySubBuffer copySubBuffer_ = nullptr;
  Flush flush_ = nullptr;
};

}  // namespace eng
