// The floor of a windowed start: a program that links SDL alone, opens a 540x960 window with a
// renderer, clears it and presents that one frame. Usage: tarnwold_trivial_window T0 OUT [sdl-defaults]
// (T0 the parent's CLOCK_MONOTONIC in nanoseconds just before it started this process; OUT gets the
// nanoseconds from T0 to the frame presented; sdl-defaults: video started as SDL starts it by
// default, the compose table read).
#include <SDL.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) return 2;
  const bool sdlDefaults = argc == 4 && std::strcmp(argv[3], "sdl-defaults") == 0;
  // The game's window hands the software renderer's picture to the window system directly; so does
  // this one, or the floor would pay for an OpenGL texture the game no longer draws through.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // The game's window takes no typed text, so Xlib's input method does not read the locale's table of
  // compose sequences for it; nor for this one, or the floor would pay for a table the game skips.
  if (!sdlDefaults) ::setenv("XCOMPOSEFILE", "/dev/null", 0);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("Tarnwold", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 540, 960, 0);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
  if (!renderer) return 1;
  SDL_SetRenderDrawColor(renderer, 30, 28, 36, 255);
  SDL_RenderClear(renderer);
  SDL_RenderPresent(renderer);
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  long long elapsed = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec - std::atoll(argv[1]);
  if (FILE* out = std::fopen(argv[2], "w")) {
    std::fprintf(out, "%lld\n", elapsed);
    std::fclose(out);
  }
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
