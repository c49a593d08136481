#pragma once

namespace game {

// The application object: answers the platform's start-up and background hooks.
class AppDelegate {
 public:
  // Bits per component of the drawing context the game asks for before any view exists.
  struct ContextAttributes {
    int red = 8, green = 8, blue = 8, alpha = 8, depth = 16, stencil = 8;
  };
  static ContextAttributes contextAttributes() { return {}; }

  // Initialises the ad service, sets the frame loop and runs the main menu. Needs a director.
  bool applicationDidFinishLaunching();
  // Stop and restart only the frame loop.
  void applicationDidEnterBackground();
  void applicationWillEnterForeground();
};

}  // namespace game
