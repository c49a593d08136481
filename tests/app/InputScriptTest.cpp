#include <gtest/gtest.h>

#include "app/InputRecorder.h"
#include "app/InputScript.h"

using namespace app;
using Kind = ScriptEvent::Kind;

namespace {

// Every event a script hands out, up to and including `lastFrame`.
std::vector<ScriptEvent> played(const InputScript& script, uint64_t lastFrame = UINT64_MAX) {
  std::vector<ScriptEvent> events;
  ScriptPlayer player(script);
  player.deliver(lastFrame, [&events](const ScriptEvent& event) { events.push_back(event); });
  return events;
}

}  // namespace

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
  const std::vector<ScriptEvent> events = played(parsed.script);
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
      {"tap 1e400 0.5\n", "line 1: '1e400' is out of range"},
      {"drag 0 0 -1e309 1 1\n", "line 1: '-1e309' is out of range"},
      {"tap inf 0.5\n", "line 1: 'inf' is not a number"},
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
  const std::vector<ScriptEvent> e = played(parsed.script);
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

// A drag is one line of the script whatever its length: its moves are made as their frames come,
// so a drag of months costs no more memory than a tap.
TEST(InputScriptTest, ADragsMovesAreMadeAsItsFramesCome) {
  ScriptParse parsed = parseInputScript("drag 0.5 0.5 0.5 0.6 10000000\ntap 1e-320 0.5\n");
  ASSERT_EQ(parsed.error, "");
  const uint64_t dragFrames = secondsToFrames(1e7);
  EXPECT_EQ(parsed.script.events.size(), 3u) << "the drag, the tap and the end";
  EXPECT_EQ(parsed.script.endFrame, dragFrames);

  const std::vector<ScriptEvent> start = played(parsed.script, 1000);
  ASSERT_EQ(start.size(), 1001u) << "the press, then one move a frame";
  EXPECT_EQ(start[0].kind, Kind::TouchBegan);
  EXPECT_EQ(start[1000].kind, Kind::TouchMoved);
  EXPECT_EQ(start[1000].frame, 1000u);
  EXPECT_DOUBLE_EQ(start[1000].y, 0.5 + 0.1 * (1000.0 / double(dragFrames)));

  // The end of a shorter one: the last move and the lift on its last frame, then the tap (a number
  // too small for a normal double is still a place on the screen).
  ScriptParse shorter = parseInputScript("drag 0.5 0.5 0.5 0.6 10\ntap 1e-320 0.5\n");
  ASSERT_EQ(shorter.error, "");
  ScriptPlayer player(shorter.script);
  player.deliver(599, [](const ScriptEvent&) {});
  std::vector<ScriptEvent> end;
  player.deliver(600, [&end](const ScriptEvent& event) { end.push_back(event); });
  ASSERT_EQ(end.size(), 5u);
  EXPECT_EQ(end[0].kind, Kind::TouchMoved);
  EXPECT_DOUBLE_EQ(end[0].y, 0.6);
  EXPECT_EQ(end[1].kind, Kind::TouchEnded);
  EXPECT_EQ(end[2].kind, Kind::TouchBegan);
  EXPECT_GT(end[2].x, 0);
  EXPECT_LT(end[2].x, 1e-300);
  EXPECT_EQ(end[4].kind, Kind::Quit);
  EXPECT_TRUE(player.finished());
}

// A window that sleeps while the game stands still wakes for the script's next event: the frame
// before which it is due, a drag's next move while the drag goes on, nothing once the script ended.
TEST(InputScriptTest, TellsTheFrameOfTheNextEvent) {
  ScriptParse parsed = parseInputScript("wait 0.5\ndrag 0 0 1 1 0.05\nwait 1\nkey P\n");
  ASSERT_EQ(parsed.error, "");
  ScriptPlayer player(parsed.script);
  struct Step {
    uint64_t deliveredBefore;  // the input due up to this frame has been handed out
    std::optional<uint64_t> next;
  };
  const Step steps[] = {
      {0, 30},   // the drag begins before frame 30
      {30, 31},  // its moves follow frame by frame
      {32, 33},  // its last move and its end
      {33, 93},  // then the key, a second later
      {92, 93},
      {93, std::nullopt},  // the key and the quit that ends the script
  };
  uint64_t delivered = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE("after frame " + std::to_string(step.deliveredBefore));
    for (; delivered <= step.deliveredBefore; ++delivered) player.deliver(delivered, [](const ScriptEvent&) {});
    EXPECT_EQ(player.nextEventFrame(), step.next);
  }
}
