#pragma once

#include "bench/BusyRun.h"

namespace bench {

// The screens whose busiest frames the benchmark draws, each staged from the game's own scenes.
enum class BenchScreen { BusyRun, Shop, Curse, Achievements, Pause, GameOver };

struct BenchScreenInfo {
  BenchScreen screen;
  const char* name;
};

inline constexpr BenchScreenInfo kBenchScreens[] = {
    {BenchScreen::BusyRun, "busiest run frame"},
    {BenchScreen::Shop, "shop open"},
    {BenchScreen::Curse, "curse panel open"},
    {BenchScreen::Achievements, "achievements, scrolling"},
    {BenchScreen::Pause, "pause over the busy run"},
    {BenchScreen::GameOver, "game over"},
};

// Brings the stage to the screen: the next frame drawn is the one to measure. False when the game
// did not get there (a tile missed, a panel that did not open).
bool stageScreen(BenchStage& stage, BenchScreen screen);

}  // namespace bench
