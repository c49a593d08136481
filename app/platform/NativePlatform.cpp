/*
 * Chooses the desktop program's platform from the options, off-screen or windowed, and hands back
 * what that platform's create() returns, including null with the reason in error when the
 * off-screen one fails.
 */
#include "app/AppOptions.h"
#include "app/Platform.h"
#include "app/platform/HeadlessPlatform.h"
#include "app/platform/WindowPlatform.h"

namespace app {

namespace {
constexpr eng::Size kDefaultHeadlessScreen{540, 960};
}

std::unique_ptr<Platform> createPlatform(const AppOptions& options, const PlatformSettings& settings,
                                         std::string* error) {
  if (options.headless)
    return HeadlessPlatform::create(options.size.value_or(kDefaultHeadlessScreen), settings.log, error);
  return WindowPlatform::create(options.size ? &*options.size : nullptr, settings, error);
}

}  // namespace app
