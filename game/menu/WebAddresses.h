#pragma once

// Every web address the game opens, in one place: the studio's pages behind the main menu's edge
// buttons, and the credits of the about panel with the project page of each.
namespace game {

struct StudioPages {
  const char* facebook;
  const char* twitter;
  const char* storePage;
};

inline constexpr StudioPages kStudioPages{
    "https://www.facebook.com/Ostrevik",
    "https://twitter.com/Ostrevik",
    "https://play.google.com/store/apps/details?id=com.Ostrevik.Tarnwold",
};

// The about panel's developer line: no link.
inline constexpr const char* kDeveloperName = "Ostrevik studio";

struct CreditLine {
  const char* name;
  const char* address;
};

// The thanked authors, top to bottom: the font the game draws its text with and the libraries it is
// built, run and tested with.
inline constexpr int kCreditLineCount = 8;
inline constexpr CreditLine kCreditLines[kCreditLineCount] = {
    {"Misaki font, free: Num Kadoma", "https://littlelimit.net/misaki.htm"},
    {"SDL2: the SDL project", "https://www.libsdl.org/"},
    {"libdeflate: Eric Biggers", "https://github.com/ebiggers/libdeflate"},
    {"SDL_ttf: the SDL project", "https://github.com/libsdl-org/SDL_ttf"},
    {"mpg123: the mpg123 project", "https://www.mpg123.de/"},
    {"LAME MP3 encoder", "https://lame.sourceforge.io/"},
    {"libpng", "http://www.libpng.org/pub/png/libpng.html"},
    {"GoogleTest: Google", "https://github.com/google/googletest"},
};

}  // namespace game
