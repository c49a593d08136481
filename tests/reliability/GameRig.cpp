/*
 * Drives the game inside the test process: it wires a director to test or real backends, then
 * plays by sending touches to buttons and stepping fixed frames. A move finds its screen in the
 * running scene, taps a node there, lets the scene change finish and looks the screen up again,
 * since the old pointer may no longer be valid. When a move fails, its reason is left in failure.
 * The order is launch, menuToHub, hubToRun, playRunToGameOver, then gameOverToHub or
 * gameOverRestart.
 */
#include "reliability/GameRig.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdio>

#include "engine/Node.h"
#include "game/combatants/Hero.h"
#include "game/hub/ShopScene.h"
#include "game/hud/GameOverTable.h"
#include "game/hud/PauseTable.h"
#include "game/hud/SkillButton.h"
#include "game/menu/MainMenuScene.h"
#include "game/run/FloatingIsland.h"
#include "game/run/GameScene.h"
#include "game/shell/AppDelegate.h"
#include "game/widgets/ButtonLong.h"
#include "game/widgets/ButtonSmall.h"

#if defined(__SANITIZE_ADDRESS__)
extern "C" void __sanitizer_purge_allocator();
extern "C" int __lsan_do_recoverable_leak_check();
#endif

namespace reliability {

// The game's random source is seeded from the parameter before that is moved away; members
// declared after options_ must read options_ instead. The bot has a generator of its own (seed 1
// gives 7936), so its choices take no numbers from the game's sequence.
GameRig::GameRig(RigOptions options)
    : random(options.seed),
      clock(eng::LocalTime{2026, 12, 23, 10, 0, 0}),
      options_(std::move(options)),
      memoryStore_(options_.storeValues),
      botRandom_(options_.seed * 7919 + 17) {
  ads.setReady(options_.adsReady);
  eng::Renderer* renderer = &headless_;
  if (options_.realDrawing) {
    sdl_ = eng::SdlRenderer::createOffscreen(options_.screen, &log);
    // Without an offscreen renderer the rig stays on the headless one.
    if (sdl_) renderer = sdl_.get();
  }
  eng::AudioPlayer* audio = &recordedAudio;
  if (options_.realAudio) {
    sdlAudio_ = eng::SdlAudioPlayer::create(options_.assetDir, log, eng::SdlAudioPlayer::Output::Silent);
    notingAudio_ = std::make_unique<NotingAudioPlayer>(*sdlAudio_);
    audio = notingAudio_.get();
  }
  store_ = &memoryStore_;
  if (!options_.dataDir.empty()) {
    fileStore_ = eng::FileProgressStore::open(options_.dataDir, log);
    store_ = fileStore_.get();
  }
  eng::ServiceSet services{store_, audio, &ads, &browser, &log, &random, &clock};
  director_ = std::make_unique<eng::Director>(*renderer, services, options_.screen, options_.assetDir);
}

// The director goes first, while the renderer, store and services it was handed still exist,
// whatever the order of the members.
GameRig::~GameRig() { director_.reset(); }

const std::set<std::string>& GameRig::soundsAsked() const {
  // The function returns a reference, so the empty answer needs an object that outlives the call.
  static const std::set<std::string> kNone;
  return notingAudio_ ? notingAudio_->asked : kNone;
}

// Sounds noted with realAudio and the stored values are kept.
void GameRig::clearRecords() {
  log.clear();
  recordedAudio.clear();
  ads.clear();
  browser.clear();
}

void GameRig::frames(int count) {
  for (int i = 0; i < count; ++i) director_->mainLoop(kFrameSeconds);
}

void GameRig::tap(eng::Vec2 point) {
  director_->touchBegan(0, point);
  director_->touchEnded(0, point);
}

// True means that the touch was sent, not that the node reacted to it.
bool GameRig::tapNode(const eng::Node* node) {
  if (!node) return false;
  eng::Size s = node->getContentSize();
  tap(node->convertToWorldSpace(eng::Vec2(s.width / 2, s.height / 2)));
  return true;
}

bool GameRig::launch() {
  game::AppDelegate delegate;
  if (!delegate.applicationDidFinishLaunching()) return fail("the game did not launch");
  frames(1);
  return menu() != nullptr || fail("no main menu after launch");
}

eng::ColorLayer* GameRig::layer() const {
  eng::Scene* scene = director_->getRunningScene();
  if (!scene) return nullptr;
  for (eng::Node* child : scene->getChildren())
    if (auto* found = dynamic_cast<eng::ColorLayer*>(child)) return found;
  return nullptr;
}

std::string GameRig::layerName() const {
  eng::ColorLayer* found = layer();
  return found ? found->layerClassName() : "";
}

game::MainMenuScene* GameRig::menu() const { return dynamic_cast<game::MainMenuScene*>(layer()); }
game::ShopScene* GameRig::hub() const { return dynamic_cast<game::ShopScene*>(layer()); }
game::GameScene* GameRig::run() const { return dynamic_cast<game::GameScene*>(layer()); }

bool GameRig::settle() {
  // At most 300 frames, which is 5 s of game time.
  for (int i = 0; i < 300 && director_->isTransitioning(); ++i) frames(1);
  frames(1);
  return !director_->isTransitioning() || fail("a scene change did not finish");
}

bool GameRig::menuToHub() {
  game::MainMenuScene* scene = menu();
  if (!scene) return fail("not in the main menu but in \"" + layerName() + "\"");
  if (!tapNode(scene->playButton)) return fail("the main menu has no Play button");
  if (!settle()) return false;
  return hub() != nullptr || fail("Play did not lead to the hub but to \"" + layerName() + "\"");
}

bool GameRig::hubToRun() {
  game::ShopScene* scene = hub();
  if (!scene) return fail("not in the hub but in \"" + layerName() + "\"");
  if (!tapNode(scene->crawlButton)) return fail("the hub has no Crawl button");
  if (!settle()) return false;
  return run() != nullptr || fail("Crawl did not lead to a run but to \"" + layerName() + "\"");
}

// Each pass looks at the run afresh, takes at most one action and lets 0.1 s of game time go by.
// With hops = 2, two island taps are sent, then the pause button is tapped, and the next pass
// finds the run paused and taps Give up. After 150 s the bot gives up however few hops it has
// made.
bool GameRig::playRunToGameOver(int hops) {
  constexpr double kStep = 0.1;
  constexpr double kMostSeconds = 300;
  int made = 0, overWithoutPanel = 0;
  for (double t = 0; t < kMostSeconds; t += kStep) {
    game::GameScene* scene = run();
    if (!scene || !scene->hero) return fail("the run scene went away mid-run (now \"" + layerName() + "\")");
    game::Hero* hero = scene->hero;
    if (scene->gameOverTable) {
      advance(game::GameOverTable::kRiseSeconds + 0.1);
      return true;
    }
    if (scene->gameOver) {
      // The panel may come a little after the end of the run: ten passes, about a second, are
      // allowed.
      if (++overWithoutPanel > 10) return fail("the run ended without its game-over panel");
    }
    if (scene->paused) {
      if (!scene->pauseTable || !tapNode(scene->pauseTable->giveUpButton)) return fail("a pause panel without Give up");
    } else if (!hero->isDead && (made >= hops || t > kMostSeconds / 2)) {
      if (!tapNode(scene->pauseButton)) return fail("the run has no pause button");
      advance(game::PauseTable::kRiseSeconds);
    } else if (!hero->isDead && hero->canMove) {
      game::FloatingIsland* choices[3] = {scene->leftIsland, scene->forwardIsland, scene->rightIsland};
      game::FloatingIsland* target = choices[botRandom_.next() % 3];
      // A missing side island turns into a forward hop; if that one is missing too, the tap fails
      // and no hop is counted.
      if (!target) target = scene->forwardIsland;
      if (tapNode(target)) ++made;
    } else if (!hero->isDead && botRandom_.next() % 8 == 0) {
      // While the hero cannot move, about one pass in eight tries a skill button, numbered 1 to 3.
      tapNode(scene->skillButton(static_cast<int>(botRandom_.next() % 3) + 1));
    }
    advance(kStep);
  }
  return fail("the run did not end within " + std::to_string(int(kMostSeconds)) + " s");
}

bool GameRig::gameOverToHub() {
  game::GameScene* scene = run();
  if (!scene || !scene->gameOverTable) return fail("no game-over panel");
  if (!tapNode(scene->gameOverTable->shopButton)) return fail("the game-over panel has no Shop button");
  if (!settle()) return false;
  return hub() != nullptr || fail("Shop did not lead to the hub but to \"" + layerName() + "\"");
}

bool GameRig::gameOverRestart() {
  game::GameScene* scene = run();
  if (!scene || !scene->gameOverTable) return fail("no game-over panel");
  if (!tapNode(scene->gameOverTable->restartButton)) return fail("the game-over panel has no Restart button");
  if (!settle()) return false;
  // A restart leads from one run to another, so the scene type alone proves nothing; the absent
  // panel shows that the run is new.
  return (run() != nullptr && !run()->gameOverTable) || fail("Restart did not lead to a fresh run");
}

long residentBytes() {
#if defined(__SANITIZE_ADDRESS__)
  __sanitizer_purge_allocator();
#else
  malloc_trim(0);
#endif
  // The second field of statm counts resident pages: 2560 pages of 4096 bytes are 10 MiB. If the
  // file cannot be read the result is 0.
  long pages = 0, resident = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return resident * sysconf(_SC_PAGESIZE);
}

int leakCheck() {
#if defined(__SANITIZE_ADDRESS__)
  // The recoverable check reports leaks and returns, so the test can still fail in the normal way
  // instead of the process ending here.
  return __lsan_do_recoverable_leak_check();
#else
  return 0;
#endif
}

}  // namespace reliability
