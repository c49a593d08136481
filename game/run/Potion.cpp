#include "game/run/Potion.h"

#include <new>

#include "game/hub/UpgradeCatalogue.h"
#include "game/progression/CurseCatalogue.h"
#include "game/shell/StoreKeys.h"

namespace game {

namespace {

// The variants by the roll r (0..99): upper bound of r, which pools are filled, strength, picture.
struct PotionVariant {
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

Potion* Potion::create(eng::Sprite* island, const GameServices& services) {
  Potion* potion = new (std::nothrow) Potion();
  if (!potion) return nullptr;
  const std::string image = potion->getPotionImageName(services);
  if (!eng::autoreleaseIfInitialised(potion, potion->initWithFile(image))) return nullptr;
  float w = island->getContentSize().width;
  potion->setPosition(0.5f * w, 0.75f * w);
  potion->setScale(0.225f * w / potion->getContentSize().width);
  return potion;
}

std::string Potion::getPotionImageName(const GameServices& services) {
  eng::ProgressStore& store = services.store();
  const UpgradeLevels upgrades(store);
  // A full potion's share; a small one restores a fifth of it.
  const double full = upgrades.value(Upgrade::BodyEssence);
  double m = upgrades.owned(Upgrade::PotionExpertise) ? 1.5 : 1.0;
  int curse = store.getInteger(storeKey(StoreKey::CurseID), 0);
  long r = services.randomBelow(100);

  const PotionVariant* variant = &kVariants[3];
  for (const PotionVariant& v : kVariants)
    if (r <= v.lastRoll) {
      variant = &v;
      break;
    }
  double strength = (variant->full ? full : full / 5) * m;
  healthFraction = variant->health ? static_cast<float>(strength) : 0.0f;
  manaFraction = variant->mana ? static_cast<float>(strength) : 0.0f;
  const PotionCurseEffect& gift = curseEntry(curse).potion;
  healthFraction = static_cast<float>(healthFraction * gift.healthFactor);
  manaFraction = static_cast<float>(manaFraction * gift.manaFactor);
  return variant->image;
}

}  // namespace game
