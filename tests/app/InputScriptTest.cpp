#include <gtest/gtest.h>

#include "app/InputRecorder.h"
#include "app/InputScript.h"

using namespace app;
using Kind = ScriptEvent::Kind;

TEST(InputScriptTest, PutsEveryLineOnTheFrameClock) {
  ScriptParse parsed = parseInputScript(
      "# a comment\n"
      "\n"
      "wait 0.5\n"
      "tap 0.25 0.75\n"
      "drag 0 0 1 0.5 0.05\n"
      "  key Left\n"
      "screenshot out.png\n"
      "wait 0.01\n"  // rounds to the nearest frame: 1
      "quit\n"
      "wait 10\n");  // after quit: checked, never run
  ASSERT_EQ(parsed.error, "");
  struct Expected {
    Kind kind;
    uint64_t frame;
    double x, y;
  } expected[] = {
      {Kind::TouchBegan, 30, 0.25, 0.75}, {Kind::TouchEnded, 30, 0.25, 0.75},  // a tap: down and up before one frame
      {Kind::TouchBegan, 30, 0, 0},       {Kind::TouchMoved, 31, 1.0 / 3, 0.5 / 3},
      {Kind::TouchMoved, 32, 2.0 / 3, 1.0 / 3}, {Kind::TouchMoved, 33, 1, 0.5},
      {Kind::TouchEnded, 33, 1, 0.5},     {Kind::Key, 33, 0, 0},
      {Kind::Screenshot, 33, 0, 0},       {Kind::Quit, 34, 0, 0},
  };
  const auto& events = parsed.script.events;
  ASSERT_EQ(events.size(), std::size(expected));
  for (size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].kind, expected[i].kind) << "event " << i;
    EXPECT_EQ(events[i].frame, expected[i].frame) << "event " << i;
    EXPECT_NEAR(events[i].x, expected[i].x, 1e-12) << "event " << i;
    EXPECT_NEAR(events[i].y, expected[i].y, 1e-12) << "event " << i;
  }
  EXPECT_EQ(events[7].key, eng::KeyCode::Left);
  EXPECT_EQ(events[8].file, "out.png");
  EXPECT_EQ(parsed.script.endFrame, 34u);
}

TEST(InputScriptTest, NamesTheLineThatDoesNotParse) {
  struct Case {
    const char* script;
    const char* error;
  } cases[] = {
      {"wait 1\njump 0 0\n", "line 2: unknown command 'jump'"},
      {"tap 0.5\n", "line 1: expected 'tap X Y'"},
      {"wait 1\n\ntap 0.5 half\n", "line 3: 'half' is not a number"},
      {"wait -1\n", "line 1: '-1' is not a number of seconds"},
      {"wait nan\n", "line 1: 'nan' is not a number of seconds"},
      {"drag 0 0 1 1\n", "line 1: expected 'drag X1 Y1 X2 Y2 SECONDS'"},
      {"key F12\n", "line 1: unknown key 'F12'"},
      {"screenshot shot.jpg\n", "line 1: 'shot.jpg' is not a .png file name"},
      {"quit now\n", "line 1: expected 'quit'"},
  };
  for (const Case& c : cases) {
    ScriptParse parsed = parseInputScript(c.script);
    EXPECT_EQ(parsed.error.rfind(c.error, 0), 0u) << "script: " << c.script << "error: " << parsed.error;
  }
}

TEST(InputRecorderTest, WritesPressesAsLinesThatParseBackToTheSameEvents) {
  eng::Size screen(540, 960);
  InputRecorder recorder(screen, "test");
  using Phase = InputRecorder::TouchPhase;
  eng::Vec2 odd(100.25f, 333.5f);  // not a round fraction of the screen
  recorder.touch(30, Phase::Began, 0, odd);
  recorder.touch(30, Phase::Ended, 0, odd);
  recorder.touch(40, Phase::Began, 0, eng::Vec2(10, 10));
  recorder.touch(41, Phase::Moved, 0, eng::Vec2(20, 20));
  recorder.touch(46, Phase::Ended, 0, eng::Vec2(50, 90));
  recorder.key(50, eng::KeyCode::Return);
  std::string text = recorder.finish(60);
  EXPECT_NE(text.find("# test\n"), std::string::npos);

  ScriptParse parsed = parseInputScript(text);
  ASSERT_EQ(parsed.error, "") << text;
  const auto& e = parsed.script.events;
  ASSERT_GE(e.size(), 4u);
  // The tap reads back to exactly its pixel.
  EXPECT_EQ(e[0].kind, Kind::TouchBegan);
  EXPECT_EQ(e[0].frame, 30u);
  EXPECT_EQ(float(e[0].x * screen.width), odd.x);
  EXPECT_EQ(float(e[0].y * screen.height), odd.y);
  EXPECT_EQ(e[1].kind, Kind::TouchEnded);
  EXPECT_EQ(e[1].frame, 30u);
  // The held press is a drag over the frames it was held, ending where it ended.
  EXPECT_EQ(e[2].kind, Kind::TouchBegan);
  EXPECT_EQ(e[2].frame, 40u);
  const ScriptEvent& end = e[e.size() - 3];
  EXPECT_EQ(end.kind, Kind::TouchEnded);
  EXPECT_EQ(end.frame, 46u);
  EXPECT_EQ(float(end.x * screen.width), 50.0f);
  EXPECT_EQ(float(end.y * screen.height), 90.0f);
  EXPECT_EQ(e[e.size() - 2].kind, Kind::Key);
  EXPECT_EQ(e[e.size() - 2].frame, 50u);
  EXPECT_EQ(parsed.script.endFrame, 60u);
}
