#pragma once

#include "engine/Services.h"
#include "engine/services/MemoryProgressStore.h"
#include "engine/services/NullAudioPlayer.h"
#include "engine/services/PinnedLocalClock.h"
#include "engine/services/RecordingAdService.h"
#include "engine/services/RecordingBrowser.h"
#include "engine/services/RecordingLog.h"
#include "engine/services/ScriptedRandom.h"

// Quiet services for a test that drives a director on a renderer of its own: a save in memory,
// no sound, recorded ads, links and log lines, a fixed seed and a pinned clock.
struct RecordingServices {
  eng::RecordingLog log;
  eng::MemoryProgressStore store;
  eng::NullAudioPlayer audio;
  eng::RecordingAdService ads;
  eng::RecordingBrowser browser;
  eng::ScriptedRandom random{1};
  eng::PinnedLocalClock clock{eng::LocalTime{}};

  eng::ServiceSet set() { return {&store, &audio, &ads, &browser, &log, &random, &clock}; }
};
