#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/backends/sdl/SdlWindow.h"

using namespace eng;

namespace {

std::optional<std::string> environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

}  // namespace

// Starting the video system skips Xlib's compose table for the game's own process only: the
// programs it starts later (the browser) must see the player's environment as it was, a compose
// file of the player's own included.
TEST(SdlWindowTest, StartingTheVideoSystemLeavesTheEnvironmentAsItWas) {
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  const std::optional<std::string> before = environmentValue("XCOMPOSEFILE");
  for (const char* playersOwn : {static_cast<const char*>(nullptr), "/home/player/.XCompose"}) {
    if (playersOwn) ::setenv("XCOMPOSEFILE", playersOwn, 1);
    else ::unsetenv("XCOMPOSEFILE");
    ASSERT_EQ(SdlWindow::startVideo(), 0) << SDL_GetError();
    EXPECT_EQ(environmentValue("XCOMPOSEFILE"), playersOwn ? std::optional<std::string>(playersOwn) : std::nullopt);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
  if (before) ::setenv("XCOMPOSEFILE", before->c_str(), 1);
  else ::unsetenv("XCOMPOSEFILE");
  SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  SDL_Quit();
}
