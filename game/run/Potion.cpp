/*
 * Builds an island's potion from one random roll, the saved upgrades and the current curse. The
 * create step asks getPotionImageName for a picture, and that same call sets both fractions, so it
 * must run once per potion: a second call would roll again.
 */
#include "game/run/Potion.h"

#include <new>

#include "engine/Director.h"
#include "game/hub/UpgradeCatalogue.h"
#include "game/progression/CurseCatalogue.h"
#include "game/shell/StoreKeys.h"

namespace game {

namespace {

// The variants by the roll r (0..99): upper bound of r, which pools are filled, strength, picture.
struct PotionVariant {
  // Inclusive bound, in rising order, so the first match wins: 32, 32, 32 and 4 rolls in a
  // hundred.
  int lastRoll;
  bool health;
  bool mana;
  bool full;
  const char* image;
};
constexpr PotionVariant kVariants[] = {
    {31, true, false, false, "PotionHealth.png"},
    {63, false, true, false, "PotionMana.png"},
    {95, true, true, false, "PotionMixed.png"},
    {99, true, true, true, "PotionFull.png"},
};

}  // namespace

Potion* Potion::create(eng::Sprite* island) {
  Potion* potion = new (std::nothrow) Potion();
  if (!potion) return nullptr;
  if (!eng::autoreleaseIfInitialised(potion, potion->initWithFile(potion->getPotionImageName()))) return nullptr;
  float w = island->getContentSize().width;
  potion->setPosition(0.5f * w, 0.75f * w);
  potion->setScale(0.225f * w / potion->getContentSize().width);
  return potion;
}

std::string Potion::getPotionImageName() {
  eng::Director& director = *eng::Director::current();
  eng::ProgressStore& store = director.store();
  int essence = usableUpgradeLevel(store, 0, 9);
  double m = usableUpgradeLevel(store, 4, 7) == 1 ? 1.5 : 1.0;
  int curse = store.getInteger(storeKey(StoreKey::CurseID), 0);
  long r = director.random().next() % 100;

  const PotionVariant* variant = &kVariants[3];
  for (const PotionVariant& v : kVariants)
    if (r <= v.lastRoll) {
      variant = &v;
      break;
    }
  // With essence 10 and m at 1.5, an ordinary potion gives 0.11 × 1.5 = 0.165 and a full one 0.55
  // × 1.5 = 0.825.
  double strength = variant->full ? (0.5 + 0.005 * essence) * m : (0.1 + 0.001 * essence) * m;
  healthFraction = variant->health ? static_cast<float>(strength) : 0.0f;
  manaFraction = variant->mana ? static_cast<float>(strength) : 0.0f;
  const PotionCurseEffect& gift = curseEntry(curse).potion;
  // The curse only multiplies, so a pool the variant leaves at zero stays at zero.
  healthFraction = static_cast<float>(healthFraction * gift.healthFactor);
  manaFraction = static_cast<float>(manaFraction * gift.manaFactor);
  return variant->image;
}

}  // namespace game
