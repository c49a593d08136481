/*
 * Checks the audio, ad and browser services that list the calls made to them, and the decorators
 * that pass each call on to another service and trace it. The same short scripts of calls run
 * against both kinds, so their wording has to agree. Lines can end up in a service's own list, in
 * a TraceLog, and in the file that log writes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempDirectory.h"
#include "engine/services/NullAudioPlayer.h"
#include "engine/services/RecordingAdService.h"
#include "engine/services/RecordingAudioPlayer.h"
#include "engine/services/RecordingBrowser.h"
#include "engine/services/TraceLog.h"
#include "engine/services/TracingAdService.h"
#include "engine/services/TracingAudioPlayer.h"
#include "engine/services/TracingBrowser.h"

namespace eng {
namespace {

using Lines = std::vector<std::string>;

// The calls the game makes at launch and around a run, in the trace's words.
void playAudio(AudioPlayer& audio) {
  audio.playBackgroundMusic("Music.mp3", true);
  audio.setBackgroundMusicVolume(0.01f);
  audio.playEffect("Click.wav");
  audio.playBackgroundMusic("Intro.mp3", false);
  audio.setBackgroundMusicVolume(1.0f);
}
// "loop" appears only when looping was asked for. Volumes are written short: 0.01f is not exactly
// 0.01, so full precision would bring in stray digits.
const Lines kAudioTrace = {"music Music.mp3 loop", "volume 0.01", "sound Click.wav", "music Intro.mp3", "volume 1"};

void useAds(AdService& ads) {
  ads.initialiseAdapter("AdColony");
  ads.initialiseAdapter("InMobi");
  ads.initialiseAdapter("Appnext");
  ads.initialiseMediator();
  // The answer decides how many lines follow: seven in all when the ad is ready, six when it is
  // not.
  if (ads.isReady("1")) ads.show("1");
  ads.showInterstitial();
}

TEST(RecordingServices, AudioIsListedInTheTraceWords) {
  TraceLog trace;
  RecordingAudioPlayer recording(&trace);
  playAudio(recording);
  EXPECT_EQ(recording.events(), kAudioTrace);
  // A recorder that is given a trace writes each event both there and in its own list.
  EXPECT_EQ(trace.lines(), kAudioTrace);

  NullAudioPlayer silent;
  TraceLog decoratorTrace;
  // Only the decorator knows this trace, so every line in it comes from the decorator and not from
  // the player inside.
  TracingAudioPlayer tracing(silent, decoratorTrace);
  playAudio(tracing);
  EXPECT_EQ(decoratorTrace.lines(), kAudioTrace);
}

TEST(RecordingServices, AdReadinessIsASwitchAndEveryCallIsListed) {
  // Ads count as ready from the start; the "yes" below comes without a call to setReady().
  RecordingAdService ads;
  useAds(ads);
  EXPECT_EQ(ads.events(), (Lines{"ad init AdColony", "ad init InMobi", "ad init Appnext", "ad init mediator",
                                 "ad ready? 1 yes", "ad show 1", "ad interstitial"}));

  ads.clear();
  ads.setReady(false);
  EXPECT_FALSE(ads.isReady("1"));
  EXPECT_EQ(ads.events(), Lines{"ad ready? 1 no"});
}

TEST(RecordingServices, TracingDecoratorsForwardEveryCallAndTraceTheInnerAnswer) {
  RecordingAdService innerAds;
  // The inner service says no, so a decorator that made up its own answer would trace "yes" and go
  // on to show the ad.
  innerAds.setReady(false);
  TraceLog trace;
  TracingAdService ads(innerAds, trace);
  useAds(ads);
  const Lines expected = {"ad init AdColony", "ad init InMobi", "ad init Appnext", "ad init mediator", "ad ready? 1 no",
                          "ad interstitial"};
  EXPECT_EQ(innerAds.events(), expected);
  EXPECT_EQ(trace.lines(), expected);

  RecordingBrowser innerBrowser;
  TracingBrowser browser(innerBrowser, trace);
  // The trace still holds the ad lines from above, and the comparison below expects the browser's
  // line alone.
  trace.clear();
  browser.openUrl("https://example.org/studio");
  EXPECT_EQ(innerBrowser.events(), Lines{"url https://example.org/studio"});
  EXPECT_EQ(trace.lines(), Lines{"url https://example.org/studio"});
}

TEST(RecordingServices, TraceFileGetsOneLinePerEventAsTheyHappen) {
  TempDirectory temp;
  const auto path = temp.path() / "trace.txt";
  // Opening the file without asking to append must remove this line; the comparison below would
  // show it.
  writeWholeFile(path, "from an earlier session\n");
  {
    // With false the lines go to the file but are not kept in memory, as the empty list below
    // shows.
    TraceLog trace(false);
    ASSERT_TRUE(trace.writeToFile(path.string()));
    RecordingBrowser browser(&trace);
    browser.openUrl("https://example.org/a");
    trace.add("scene MainMenuScene");
    EXPECT_EQ(readWholeFile(path), "url https://example.org/a\nscene MainMenuScene\n");  // before closing
    EXPECT_TRUE(trace.lines().empty());
  }
  TraceLog appending;
  // The first trace is gone by now, and the true adds to what it wrote instead of starting afresh.
  ASSERT_TRUE(appending.writeToFile(path.string(), true));
  appending.add("sound Click.wav");
  EXPECT_EQ(readWholeFile(path), "url https://example.org/a\nscene MainMenuScene\nsound Click.wav\n");

  std::string error;
  EXPECT_FALSE(appending.writeToFile((temp.path() / "missing" / "t.txt").string(), false, &error));
  EXPECT_NE(error.find("missing/t.txt"), std::string::npos) << error;
}

}  // namespace
}  // namespace eng
