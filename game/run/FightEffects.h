#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "game/shell/GameServices.h"

namespace eng {
class Director;
}  // namespace eng

namespace game {

class GameScene;
class Hero;
class Monster;

// What makes a fight felt: a white flash and a small knockback on whoever is struck, a shake of the
// world on critical blows, on a boss's blows and at the hero's death, a burst of pixels where a
// monster falls, coins that fly from where they were won to the counter, and the figures' breathing
// while the run goes on.
//
// Only drawing. Figures and the world are displaced by draw offsets, which boxes, conversions and
// touches ignore, so no node leaves its place; nothing is drawn from the game's random source; no
// action runs on the run's own nodes. The flying coins and pixels are a fixed pool made once. Under
// the pause panel everything holds still, and once the run is over and the last effect has ended
// nothing changes any more, so a still screen stays still.
class FightEffects : public eng::Node {
 public:
  // The caller adds it to the run's frame above the world; the coins fly in a layer of their own
  // above the HUD, which this adds to the frame as well. Null when the run has no frame yet.
  static FightEffects* create(GameScene* run, const GameServices& services);

  // A blow of the hero (or a deflected one) on the monster; critical blows shake the world.
  void monsterStruck(Monster* monster, bool critical);
  // A monster's blow on the hero; a boss's blows shake the world.
  void heroStruck(const Monster* by);
  // The burst of pixels where the monster falls (its fade is its own).
  void monsterFell(const Monster* monster);
  // Coins won at a point of the world fly to the coin counter.
  void coinsWon(eng::Vec2 inWorld, int amount);

  void update(float dt) override;

  // What is in flight, for tests and for knowing when all has settled.
  int particlesShown() const;
  int coinsShown() const;
  bool settled() const;

  static constexpr int kBurstPixels = 16;
  static constexpr int kFlyingCoins = 8;

  FightEffects(GameScene* run, const GameServices& services) : run_(run), services_(services) {}

 private:
  // One struck figure: its flash, and the knockback that returns it to its place.
  struct Blow {
    eng::RefPtr<eng::Sprite> figure;
    eng::RefPtr<eng::Sprite> flash;
    eng::Vec2 push;  // in the figure's parent's space
    double age = 0;
    bool running = false;
  };
  // A burst's pixels all start together, so they share one age (the burst's).
  struct Particle {
    eng::Sprite* node = nullptr;  // child of this node, kept for the run
    eng::Vec2 start, velocity;
    double life = 0;
    bool running = false;
  };
  struct FlyingCoin {
    eng::Sprite* node = nullptr;  // child of the coin layer, kept for the run
    eng::Vec2 from, to;
    double delay = 0;
    int flight = 0;  // the handful it flies in, whose age is its own
    bool running = false;
    bool pictured = false;  // its path was worked out (it left on a drawn frame)
  };
  // The coins of one reward leave together: they share one age, and since each leaves a gap after the
  // one before, they land in the order they left, so a frame looks only at the next to land.
  struct CoinFlight {
    double age = 0;
    std::array<uint8_t, kFlyingCoins> coins{};  // indices into coins_, in the order they left
    uint8_t count = 0, next = 0;
    int coinsLeft = 0;  // still flying in this handful (a later reward may take a coin over)
  };

  bool build();
  void strike(Blow& blow, eng::Sprite* figure, std::string (*flashImageOf)(const eng::Sprite*), eng::Vec2 push);
  static std::string monsterFlashImage(const eng::Sprite* figure);
  static std::string heroFlashImage(const eng::Sprite* figure);
  void advanceBlow(Blow& blow, double dt, bool drawn);
  void startShake(float shareOfHeight, double seconds);
  void advanceShake(double dt, bool drawn);
  void advanceParticles(double dt, bool drawn);
  void endParticles();
  void advanceCoins(double dt, bool drawn);
  void landCoins(CoinFlight& flight, int flightIndex);
  void dropLandedFlights();
  void endCoin(FlyingCoin& coin);
  void advanceAll(double step, bool drawn, Hero* hero, Monster* monster);
  void poseFigures(Hero* hero, Monster* monster, bool running);
  void changeBreathingMonster(Monster* monster, bool drawn);
  static eng::Vec2 breathOf(float artPixel, double breaths);
  static eng::Vec2 pushOf(const Blow& blow, const eng::Sprite* figure);
  eng::Vec2 coinCounterPoint() const;
  static bool framesDrawn();
  // Small deterministic jitter of our own: the game's random source is for the rules alone.
  float jitter();

  GameScene* run_;  // not owned: the run owns this node
  const eng::Director* director_ = nullptr;  // the one running the run, asked every frame whether it draws
  GameServices services_;
  eng::Node* coinLayer_ = nullptr;  // child of the run's frame
  Blow heroBlow_, monsterBlow_;
  std::array<Particle, kBurstPixels> particles_{};
  double burstAge_ = 0, burstNextEnd_ = 0;  // the burst's age, and the shortest life still running
  bool burstPictured_ = false;  // the burst left on a drawn frame: its pixels are placed
  std::array<FlyingCoin, kFlyingCoins> coins_{};
  size_t nextCoin_ = 0;
  std::array<CoinFlight, kFlyingCoins> flights_{};  // never more handfuls in the air than coins
  std::array<uint8_t, kFlyingCoins> liveFlights_{};  // indices into flights_ with coins still flying
  int liveFlightCount_ = 0;
  int particlesRunning_ = 0, coinsRunning_ = 0;  // so that a quiet frame looks at none of them
  double shakeAge_ = 0, shakeSeconds_ = 0;
  float shakeAmplitude_ = 0;
  bool heroFallen_ = false;
  double breathClock_ = 0;
  eng::RefPtr<eng::Sprite> breathingMonster_;  // the monster last given a breath, to set it back
  uint32_t jitterState_ = 0x2545f491u;
};

}  // namespace game
