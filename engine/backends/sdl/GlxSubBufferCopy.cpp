#include "engine/backends/sdl/GlxSubBufferCopy.h"

#include <SDL_syswm.h>

#include <cstring>

namespace eng {

namespace {

// Whether a space-separated list of extension names holds `name` as a whole word.
bool listed(const char* extensions, const char* name) {
  const size_t length = std::strlen(name);
  for (const char* at = extensions; at && (at = std::strstr(at, name)) != nullptr; at += length) {
    const bool startsWord = at == extensions || at[-1] == ' ';
    const bool endsWord = at[length] == ' ' || at[length] == '\0';
    if (startsWord && endsWord) return true;
  }
  return false;
}

}  // namespace

std::unique_ptr<GlxSubBufferCopy> GlxSubBufferCopy::create(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (!window || !(SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL)) return nullptr;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  // SDL's OpenGL contexts on X11 are GLX ones, drawing into the window itself.
  using QueryExtensions = const char* (*)(Display*, int);
  auto query = reinterpret_cast<QueryExtensions>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
  if (!query || !listed(query(info.info.x11.display, DefaultScreen(info.info.x11.display)), "GLX_MESA_copy_sub_buffer"))
    return nullptr;
  std::unique_ptr<GlxSubBufferCopy> copy(new GlxSubBufferCopy());
  copy->copySubBuffer_ = reinterpret_cast<CopySubBuffer>(SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
  copy->flush_ = reinterpret_cast<Flush>(SDL_GL_GetProcAddress("glFlush"));
  if (!copy->copySubBuffer_ || !copy->flush_) return nullptr;
  copy->display_ = info.info.x11.display;
  copy->drawable_ = info.info.x11.window;
  return copy;
#else
  (void)window;
  return nullptr;
#endif
}

void GlxSubBufferCopy::copy(const SDL_Rect& part, int outputHeight) const {
  flush_();
  // GLX counts rows from the bottom of the drawable.
  copySubBuffer_(display_, drawable_, part.x, outputHeight - (part.y + part.h), part.w, part.h);
}

}  // namespace eng
