#include "game/run/FightEffects.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/services/Format.h"
#include "game/combatants/Hero.h"
#include "game/combatants/Monster.h"
#include "game/hud/MoneyLabel.h"
#include "game/run/FloatingIsland.h"
#include "game/run/GameScene.h"

namespace game {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The flash: full white for a moment, then gone by the end.
constexpr double kFlashHoldSeconds = 0.04;
constexpr double kFlashSeconds = 0.12;
// The knockback: out at once, held for a frame or two, back to the place in the rest.
constexpr double kPushOutSeconds = 0.035;
constexpr double kPushSeconds = 0.16;
// Pushes in the figure's own art pixels (a critical pushes harder).
constexpr float kPushArtPixels = 2;
constexpr float kCriticalPushArtPixels = 3.5f;

// Shakes as shares of the frame's height, and how long they last.
struct ShakeKind {
  float shareOfHeight;
  double seconds;
};
constexpr ShakeKind kCriticalShake{0.006f, 0.22};
constexpr ShakeKind kBossBlowShake{0.008f, 0.25};
constexpr ShakeKind kDeathShake{0.012f, 0.4};
// Where the world stands in each step of a shake, in shares of the amplitude; the steps are short
// enough to read as a tremor and the pattern is the same every time.
constexpr double kShakeStepSeconds = 1.0 / 30;
constexpr float kShakePattern[][2] = {{1, 0.4f},    {-0.8f, -0.6f}, {0.5f, -1},    {-1, 0.3f},
                                      {0.7f, 0.8f}, {-0.3f, -0.9f}, {0.9f, -0.2f}, {-0.6f, 0.7f}};
constexpr int kShakePatternSteps = sizeof kShakePattern / sizeof kShakePattern[0];

// The burst: pixels thrown up and out, falling back, fading in their second half.
constexpr double kBurstSeconds = 0.55;
constexpr float kBurstSpeedShare = 0.28f;   // of the frame's height per second
constexpr float kBurstGravityShare = 0.8f;  // of the frame's height per second squared
constexpr float kBurstPixelArtPixels = 2.5f;
constexpr float kBurstPixelLeastShare = 0.005f;  // of the frame's height: never specks
// Each kind bursts in its own colour, every other pixel in a spark of light.
constexpr eng::Color3B kBurstColours[Monster::kKindCount] = {
    {122, 74, 154}, {232, 224, 200}, {208, 64, 64},  {96, 56, 120},  {144, 152, 168},
    {224, 138, 48}, {176, 58, 48},   {88, 88, 104},  {58, 90, 176},  {192, 48, 48},
};
constexpr eng::Color3B kSpark{255, 236, 160};

// The coins: a few per reward, one after another, each in a curve to the counter.
constexpr double kCoinFlightSeconds = 0.5;
constexpr double kCoinGapSeconds = 0.06;
constexpr int kCoinsPerReward[] = {3, 4, 5, 6};  // by the reward's size, in steps of ten coins
constexpr float kCoinWidthShare = 0.04f;         // of the frame's width, as the floating coin
constexpr float kCoinBendShare = 0.12f;          // of the flight's length, sideways

// Breathing: two poses, standing and one art pixel up; the monster out of step with the hero.
constexpr double kHeroBreathSeconds = 1.1;
constexpr double kMonsterBreathSeconds = 0.9;

// The pictures' own pixel sizes: art pixels are drawn so many image pixels large.
constexpr float kHeroArtRows = 24;
constexpr float kMonsterArtRows = 32;
constexpr float kBossArtRows = 48;

constexpr int kCoinLayerZ = 950;  // above the HUD, below the panels
constexpr int kFlashZ = 1;        // over the figure, under its bar and numbers
constexpr const char* kFlashName = "hitFlash";

float artPixelOf(const eng::Sprite* figure, float artRows) {
  return figure->getContentSize().height / artRows * figure->getScaleY();
}

// Whole screen pixels, so that the pixel art stays sharp (inline: this runs for every flying piece
// in every frame).
float wholePixels(float v) { return static_cast<float>(static_cast<long>(v + (v >= 0 ? 0.5f : -0.5f))); }

float monsterArtRows(const Monster* monster) {
  return monster->monsterKind == Monster::kBoss ? kBossArtRows : kMonsterArtRows;
}

}  // namespace

FightEffects* FightEffects::create(GameScene* run, const GameServices& services) {
  if (!run || !run->runFrame || !run->worldLayer) return nullptr;
  auto* effects = new (std::nothrow) FightEffects(run, services);
  if (!effects) return nullptr;
  if (!eng::autoreleaseIfInitialised(effects, effects->build())) return nullptr;
  effects->director_ = eng::Director::current();
  effects->scheduleUpdate();
  return effects;
}

bool FightEffects::build() {
  const eng::Size frame = run_->runFrame->getContentSize();
  setContentSize(frame);
  coinLayer_ = eng::Node::create();
  if (!coinLayer_) return false;
  coinLayer_->setContentSize(frame);
  run_->runFrame->addChild(coinLayer_, kCoinLayerZ);
  for (Particle& particle : particles_) {
    particle.node = eng::Sprite::create();
    if (!particle.node) return false;
    particle.node->setTextureRect(eng::Rect(0, 0, 1, 1));
    particle.node->setVisible(false);
    addChild(particle.node);
  }
  for (FlyingCoin& coin : coins_) {
    coin.node = eng::Sprite::create("CoinImage.png");
    if (!coin.node) continue;  // without the picture the coins do not fly; the counter still counts
    coin.node->setScale(kCoinWidthShare * frame.width / coin.node->getContentSize().width);
    coin.node->setVisible(false);
    coinLayer_->addChild(coin.node);
  }
  return true;
}

bool FightEffects::settled() const {
  return !heroBlow_.running && !monsterBlow_.running && shakeAge_ >= shakeSeconds_ && particlesShown() == 0 &&
         coinsShown() == 0;
}

int FightEffects::particlesShown() const {
  return static_cast<int>(std::count_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.running; }));
}

int FightEffects::coinsShown() const {
  return static_cast<int>(std::count_if(coins_.begin(), coins_.end(), [](const FlyingCoin& c) { return c.running; }));
}

bool FightEffects::framesDrawn() {
  const eng::Director* director = eng::Director::current();
  return !director || director->areFramesDrawn();
}

float FightEffects::jitter() {
  // xorshift32: a fixed sequence, the same in every build, apart from the game's own dice.
  jitterState_ ^= jitterState_ << 13;
  jitterState_ ^= jitterState_ >> 17;
  jitterState_ ^= jitterState_ << 5;
  return static_cast<float>(jitterState_ % 1000) / 1000.0f;  // 0 .. 0.999
}

// --- blows ----------------------------------------------------------------------------------------

void FightEffects::strike(Blow& blow, eng::Sprite* figure, std::string (*flashImageOf)(const eng::Sprite*),
                          eng::Vec2 push) {
  if (blow.running && blow.figure && blow.figure.get() != figure) blow.figure->setDrawOffset(eng::Vec2());
  blow.figure = figure;
  blow.flash.reset();
  // Each figure gets its flash once, the first time it is struck, and keeps it.
  auto* flash = static_cast<eng::Sprite*>(figure->getChildByName(kFlashName));
  if (!flash) {
    flash = eng::Sprite::create(flashImageOf(figure));
    if (flash) {
      const eng::Size own = figure->getContentSize();
      flash->setPosition(own.width / 2, own.height / 2);
      flash->setScale(own.height / flash->getContentSize().height);
      figure->addChild(flash, kFlashZ, kFlashName);
    }
  }
  if (flash) {
    flash->setVisible(true);
    flash->setOpacity(255);
    blow.flash = flash;
  }
  blow.push = push;
  blow.age = 0;
  blow.running = true;
}

// A figure's flash picture, named after the figure's own; asked for only the first time it is struck.
std::string FightEffects::monsterFlashImage(const eng::Sprite* figure) {
  return eng::formatString("%sFlash.png", Monster::kindName(static_cast<const Monster*>(figure)->monsterKind));
}

std::string FightEffects::heroFlashImage(const eng::Sprite* figure) {
  const std::string image = static_cast<const Hero*>(figure)->getImageName();
  return image.substr(0, image.size() - 4) + "Flash.png";
}

void FightEffects::monsterStruck(Monster* monster, bool critical) {
  if (!monster) return;
  const float push = (critical ? kCriticalPushArtPixels : kPushArtPixels) * artPixelOf(monster, monsterArtRows(monster));
  // The monster stands behind the hero: a blow drives it back, up the screen.
  strike(monsterBlow_, monster, monsterFlashImage, eng::Vec2(0, push));
  if (critical) startShake(kCriticalShake.shareOfHeight, kCriticalShake.seconds);
}

void FightEffects::heroStruck(const Monster* by) {
  Hero* hero = run_->hero;
  if (!hero) return;
  strike(heroBlow_, hero, heroFlashImage, eng::Vec2(0, -kPushArtPixels * artPixelOf(hero, kHeroArtRows)));
  if (by && by->monsterKind == Monster::kBoss) startShake(kBossBlowShake.shareOfHeight, kBossBlowShake.seconds);
}

void FightEffects::advanceBlow(Blow& blow, double dt, bool drawn) {
  if (!blow.running) return;
  blow.age += dt;
  if (blow.flash) {
    if (blow.age >= kFlashSeconds) {
      blow.flash->setVisible(false);
      blow.flash.reset();
    } else if (drawn && blow.age > kFlashHoldSeconds) {
      const double left = (kFlashSeconds - blow.age) / (kFlashSeconds - kFlashHoldSeconds);
      blow.flash->setOpacity(static_cast<uint8_t>(255 * left));
    }
  }
  if (blow.age >= kPushSeconds && !blow.flash) {
    blow.running = false;
    blow.figure.reset();
  }
}

// --- shake ----------------------------------------------------------------------------------------

void FightEffects::startShake(float shareOfHeight, double seconds) {
  // The setting is read at each shake, so switching it takes effect at once; where it was never set,
  // the system's wish for reduced motion turns it off.
  if (!services_.settings().screenShake()) return;
  const float amplitude = shareOfHeight * getContentSize().height;
  // A stronger or longer shake replaces a weaker one still running; a weaker one waits its turn.
  const bool running = shakeAge_ < shakeSeconds_;
  if (running && amplitude < shakeAmplitude_) return;
  shakeAmplitude_ = amplitude;
  shakeSeconds_ = seconds;
  shakeAge_ = 0;
}

void FightEffects::advanceShake(double dt, bool drawn) {
  if (shakeAge_ >= shakeSeconds_) return;  // the world was set back when the shake ended
  eng::Node* world = run_->worldLayer;
  shakeAge_ += dt;
  if (shakeAge_ >= shakeSeconds_) {
    world->setDrawOffset(eng::Vec2());
    return;
  }
  if (!drawn) return;
  const int step = static_cast<int>(shakeAge_ / kShakeStepSeconds) % kShakePatternSteps;
  const float fade = static_cast<float>(1 - shakeAge_ / shakeSeconds_);
  const float size = shakeAmplitude_ * fade;
  world->setDrawOffset(eng::Vec2(wholePixels(kShakePattern[step][0] * size), wholePixels(kShakePattern[step][1] * size)));
}

// --- burst ----------------------------------------------------------------------------------------

void FightEffects::monsterFell(const Monster* monster) {
  if (!monster) return;
  // Where no frame is drawn the burst's lives are all that is read: the same draws of the jitter
  // are made, and the pixels are neither placed nor shown.
  burstPictured_ = framesDrawn();
  eng::Vec2 at;
  float side = 0;
  const float H = getContentSize().height;
  if (burstPictured_) {
    const eng::Size own = monster->getContentSize();
    // The figure's middle: the top three quarters of its picture (the boss's whole picture).
    const eng::Vec2 middle = monster->convertToWorldSpace(eng::Vec2(own.width / 2, own.height * 0.6f));
    at = convertToNodeSpace(middle);
    const float artPixel = (monster->convertToWorldSpace(eng::Vec2(own.width / monsterArtRows(monster), 0)) -
                            monster->convertToWorldSpace(eng::Vec2()))
                               .x;
    side = std::round(std::max(kBurstPixelLeastShare * H, kBurstPixelArtPixels * std::abs(artPixel)));
  }
  const int kind = std::clamp(monster->monsterKind, 0, Monster::kKindCount - 1);
  burstAge_ = 0;
  for (int i = 0; i < kBurstPixels; ++i) {
    Particle& particle = particles_[static_cast<size_t>(i)];
    const float angleJitter = jitter();
    const float speedJitter = jitter();
    particle.life = kBurstSeconds * (0.75 + 0.25 * jitter());
    burstNextEnd_ = i == 0 ? particle.life : std::min(burstNextEnd_, particle.life);
    if (!particle.running) ++particlesRunning_;
    particle.running = true;
    if (!burstPictured_) {
      particle.node->setVisible(false);
      continue;
    }
    const double angle = 2 * kPi * (i + angleJitter) / kBurstPixels;
    const float speed = kBurstSpeedShare * H * (0.55f + 0.6f * speedJitter);
    particle.start = at;
    // Thrown outwards and a little up, so that most of the burst rises before it falls.
    particle.velocity = eng::Vec2(static_cast<float>(std::cos(angle)) * speed,
                                  static_cast<float>(std::sin(angle)) * speed + 0.35f * kBurstSpeedShare * H);
    particle.node->setTextureRect(eng::Rect(0, 0, side, side));
    particle.node->setColor(i % 2 ? kSpark : kBurstColours[kind]);
    particle.node->setOpacity(255);
    particle.node->setPosition(at);
    particle.node->setVisible(true);
  }
}

void FightEffects::advanceParticles(double dt, bool drawn) {
  if (particlesRunning_ == 0) return;
  burstAge_ += dt;
  if (burstAge_ >= burstNextEnd_) endParticles();
  if (!drawn || !burstPictured_ || particlesRunning_ == 0) return;
  const float gravity = kBurstGravityShare * getContentSize().height;
  const float t = static_cast<float>(burstAge_);
  for (Particle& particle : particles_) {
    if (!particle.running) continue;
    particle.node->setPosition(wholePixels(particle.start.x + particle.velocity.x * t),
                               wholePixels(particle.start.y + particle.velocity.y * t - 0.5f * gravity * t * t));
    const double half = particle.life / 2;
    if (burstAge_ > half) particle.node->setOpacity(static_cast<uint8_t>(255 * (particle.life - burstAge_) / half));
  }
}

// The pixels whose life is over leave; the next end is the shortest life of those still running.
void FightEffects::endParticles() {
  bool first = true;
  for (Particle& particle : particles_) {
    if (!particle.running) continue;
    if (burstAge_ >= particle.life) {
      particle.running = false;
      --particlesRunning_;
      particle.node->setVisible(false);
      continue;
    }
    burstNextEnd_ = first ? particle.life : std::min(burstNextEnd_, particle.life);
    first = false;
  }
}

// --- coins ----------------------------------------------------------------------------------------

eng::Vec2 FightEffects::coinCounterPoint() const {
  MoneyLabel* counter = run_->moneyLabel;
  if (!counter || !counter->coinIcon) return eng::Vec2(getContentSize().width, getContentSize().height);
  const eng::Size icon = counter->coinIcon->getContentSize();
  return coinLayer_->convertToNodeSpace(counter->coinIcon->convertToWorldSpace(eng::Vec2(icon.width / 2, icon.height / 2)));
}

void FightEffects::coinsWon(eng::Vec2 inWorld, int amount) {
  if (amount <= 0) return;
  // Where no frame is drawn only the flights' times are read: the coins' paths are not worked out.
  const bool pictured = framesDrawn();
  const eng::Vec2 from =
      pictured ? coinLayer_->convertToNodeSpace(run_->worldLayer->convertToWorldSpace(inWorld)) : eng::Vec2();
  const eng::Vec2 to = pictured ? coinCounterPoint() : eng::Vec2();
  constexpr int kSteps = sizeof kCoinsPerReward / sizeof kCoinsPerReward[0];
  const int count = kCoinsPerReward[std::min(amount / 10, kSteps - 1)];
  // The coins this reward takes leave the handfuls they flew in; a handful left without coins is
  // over, so a free one is there for this reward.
  for (int i = 0; i < count; ++i) {
    FlyingCoin& coin = coins_[(nextCoin_ + static_cast<size_t>(i)) % coins_.size()];
    if (coin.running) --flights_[static_cast<size_t>(coin.flight)].coinsLeft;
  }
  dropLandedFlights();
  int flightIndex = 0;
  while (flights_[static_cast<size_t>(flightIndex)].coinsLeft != 0) ++flightIndex;
  CoinFlight& flight = flights_[static_cast<size_t>(flightIndex)];
  flight = CoinFlight();
  for (int i = 0; i < count; ++i) {
    const size_t index = nextCoin_;
    FlyingCoin& coin = coins_[index];
    nextCoin_ = (nextCoin_ + 1) % coins_.size();
    if (!coin.node) continue;
    // A little spread where they rise from, so that they leave as a handful, not a line.
    const float spread = jitter();
    if (pictured) coin.from = from + eng::Vec2((spread - 0.5f) * 0.04f * getContentSize().width, 0);
    coin.to = to;
    coin.pictured = pictured;
    coin.delay = i * kCoinGapSeconds;
    coin.flight = flightIndex;
    if (!coin.running) ++coinsRunning_;
    coin.running = true;
    coin.node->setVisible(false);
    flight.coins[flight.count++] = static_cast<uint8_t>(index);
    ++flight.coinsLeft;
  }
  if (flight.coinsLeft > 0) liveFlights_[static_cast<size_t>(liveFlightCount_++)] = static_cast<uint8_t>(flightIndex);
}

// Handfuls with no coin left in the air leave the live list (each one's place taken by the last).
void FightEffects::dropLandedFlights() {
  for (int k = 0; k < liveFlightCount_;) {
    if (flights_[liveFlights_[static_cast<size_t>(k)]].coinsLeft == 0)
      liveFlights_[static_cast<size_t>(k)] = liveFlights_[static_cast<size_t>(--liveFlightCount_)];
    else
      ++k;
  }
}

void FightEffects::endCoin(FlyingCoin& coin) {
  coin.running = false;
  --coinsRunning_;
  coin.node->setVisible(false);
}

// The handful's coins whose flight is over land, the first first; a coin another reward took over
// is that reward's.
void FightEffects::landCoins(CoinFlight& flight, int flightIndex) {
  while (flight.next < flight.count) {
    FlyingCoin& coin = coins_[flight.coins[flight.next]];
    if (coin.running && coin.flight == flightIndex) {
      if (flight.age - coin.delay < kCoinFlightSeconds) return;
      endCoin(coin);
      --flight.coinsLeft;
    }
    ++flight.next;
  }
}

void FightEffects::advanceCoins(double dt, bool drawn) {
  if (coinsRunning_ == 0) return;
  for (int k = 0; k < liveFlightCount_; ++k) {
    const int flightIndex = liveFlights_[static_cast<size_t>(k)];
    CoinFlight& flight = flights_[static_cast<size_t>(flightIndex)];
    flight.age += dt;
    landCoins(flight, flightIndex);
  }
  dropLandedFlights();
  if (!drawn) return;
  for (FlyingCoin& coin : coins_) {
    if (!coin.running || !coin.pictured) continue;
    const double flown = flights_[static_cast<size_t>(coin.flight)].age - coin.delay;
    if (flown < 0) continue;
    const float u = static_cast<float>(flown / kCoinFlightSeconds);
    const float along = u * u;                           // slow out of the hand, fast into the purse
    const float bend = kCoinBendShare * 4 * u * (1 - u);  // an arc, widest half-way
    const eng::Vec2 line = coin.to - coin.from;
    const eng::Vec2 p = coin.from + line * along + eng::Vec2(-line.y, line.x) * bend;
    coin.node->setPosition(wholePixels(p.x), wholePixels(p.y));
    coin.node->setVisible(true);
  }
}

// --- breathing --------------------------------------------------------------------------------------

// Two poses: standing, and one art pixel up for the second half of each breath.
eng::Vec2 FightEffects::breathOf(float artPixel, double breaths) {
  return static_cast<long>(2 * breaths) % 2 == 0 ? eng::Vec2() : eng::Vec2(0, artPixel);
}

// Out at once, then back to the place.
eng::Vec2 FightEffects::pushOf(const Blow& blow, const eng::Sprite* figure) {
  if (!blow.running || blow.figure.get() != figure) return eng::Vec2();
  const double a = blow.age;
  const double share =
      a < kPushOutSeconds ? 1.0 : std::max(0.0, 1 - (a - kPushOutSeconds) / (kPushSeconds - kPushOutSeconds));
  return blow.push * static_cast<float>(share);
}

// The poses of a drawn frame; the monster is the one on the hero's island (breathingMonster_ is
// settled already).
void FightEffects::poseFigures(Hero* hero, Monster* monster, bool running) {
  if (hero) {
    const eng::Vec2 breath = running ? breathOf(artPixelOf(hero, kHeroArtRows), breathClock_ / kHeroBreathSeconds)
                                     : eng::Vec2();
    hero->setDrawOffset(breath + pushOf(heroBlow_, hero));
  }
  if (monster) {
    const eng::Vec2 breath =
        running && !monster->isDead
            ? breathOf(artPixelOf(monster, monsterArtRows(monster)), breathClock_ / kMonsterBreathSeconds + 0.25)
            : eng::Vec2();
    monster->setDrawOffset(breath + pushOf(monsterBlow_, monster));
    if (breathingMonster_.get() != monster) breathingMonster_ = monster;
  }
}

// Another monster stands on the hero's island (or none): the last one breathed is set back.
void FightEffects::changeBreathingMonster(Monster* monster, bool drawn) {
  if (breathingMonster_) breathingMonster_->setDrawOffset(eng::Vec2());
  breathingMonster_.reset();
  if (!drawn && monster) breathingMonster_ = monster;  // held as when drawn
}

// --- the frame ------------------------------------------------------------------------------------

void FightEffects::update(float dt) {
  // Under the pause panel the run stands still, and so does all of this.
  if (run_->paused) return;
  Hero* hero = run_->hero;
  Monster* monster = run_->currentIsland ? run_->currentIsland->monster : nullptr;
  const bool drawn = director_ ? director_->areFramesDrawn() : framesDrawn();
  // Most frames nobody draws have nothing running but the breath's clock and the coins: those take
  // this short way, without a call.
  if (drawn || heroBlow_.running || monsterBlow_.running || breathingMonster_.get() != monster ||
      shakeAge_ < shakeSeconds_ || particlesRunning_ != 0 || (hero && hero->isDead && !heroFallen_)) [[unlikely]] {
    advanceAll(dt, drawn, hero, monster);
    return;
  }
  if (hero && !hero->isDead && !run_->gameOver) breathClock_ += static_cast<double>(dt);
  if (coinsRunning_ != 0) advanceCoins(dt, false);
}

void FightEffects::advanceAll(double step, bool drawn, Hero* hero, Monster* monster) {
  if (hero && hero->isDead && !heroFallen_) {
    heroFallen_ = true;
    startShake(kDeathShake.shareOfHeight, kDeathShake.seconds);
  }
  // Frames nobody draws skip the pictures' arithmetic; every effect still ends when it would.
  if (heroBlow_.running) advanceBlow(heroBlow_, step, drawn);
  if (monsterBlow_.running) advanceBlow(monsterBlow_, step, drawn);
  if (breathingMonster_.get() != monster) [[unlikely]] changeBreathingMonster(monster, drawn);
  const bool running = hero && !hero->isDead && !run_->gameOver;
  if (running) breathClock_ += step;
  if (drawn) poseFigures(hero, monster, running);
  if (shakeAge_ < shakeSeconds_) advanceShake(step, drawn);
  if (particlesRunning_ != 0) advanceParticles(step, drawn);
  if (coinsRunning_ != 0) advanceCoins(step, drawn);
}

}  // namespace game
