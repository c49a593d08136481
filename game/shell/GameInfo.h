#pragma once

// The game's name and version, as the window title, --version and the about panel show them.
namespace game {
inline constexpr const char* kGameName = "Tarnwold";
const char* gameVersion();
}  // namespace game
