/*
 * Checks the hub's shop tiles: each tile's kind, picture name and figures, then the walk of the
 * stored or newly picked hero's figure to the front of the heroes tile. Expected positions are
 * fractions of the tile's content size, and the tests move time by advancing the fixture's
 * runtime.
 */
#include <gtest/gtest.h>

#include "ShopSceneTestSupport.h"
#include "game/hub/TileShop.h"

using namespace game;

TEST(TileShopTest, EachKindShowsItsOwnPicture) {
  HubFixture f;
  struct Case {
    TileShop* tile;
    int kind;
    const char* image;
  };
  ShopScene* hub = f.hub();
  for (Case c : {Case{hub->heroesTile, 0, "TileHeroes.png"}, Case{hub->shopTile, 1, "TileShop.png"},
                 Case{hub->curseTile, 2, "TileCurse.png"}, Case{hub->achievementsTile, 3, "TileAchievements.png"}}) {
    ASSERT_NE(c.tile, nullptr);
    EXPECT_EQ(c.tile->tileKind, c.kind);
    EXPECT_EQ(c.tile->getTileName(), c.image);
    // The figure belongs to the heroes tile; on the other three kinds the pointer must be null.
    EXPECT_EQ(c.tile->knightFigure != nullptr, c.kind == TileShop::kHeroes);
  }
}

TEST(TileShopTest, TheStoredHeroStepsToTheFrontOfTheHeroesTileInHalfASecond) {
  struct Case {
    int hero;
    int front;  // 0 none, else the figure in front
  };
  // Heroes 0 and 7 match no figure, so all three must stay at home.
  for (Case c : {Case{1, 1}, Case{2, 2}, Case{3, 3}, Case{0, 0}, Case{7, 0}}) {
    SCOPED_TRACE("hero " + std::to_string(c.hero));
    HubFixture f(HubFixture::withStore({{storeKey(StoreKey::SelectedHero), c.hero}}));
    TileShop* tile = f.hub()->heroesTile;
    const eng::Size size = tile->getContentSize();
    eng::Sprite* figures[] = {tile->knightFigure, tile->mageFigure, tile->warriorFigure};
    const float homeX[] = {0.2f, 0.5f, 0.8f};
    f.rt.advance(0.5);
    for (int i = 0; i < 3; ++i) {
      ASSERT_NE(figures[i], nullptr);
      EXPECT_NEAR(figures[i]->getBoundingBox().size.height, 0.2f * size.height, 0.01f);
      bool inFront = c.front == i + 1;
      EXPECT_NEAR(figures[i]->getPositionX(), (inFront ? 0.5f : homeX[i]) * size.width, 0.01f) << i;
      EXPECT_NEAR(figures[i]->getPositionY(), (inFront ? 0.45f : 0.6f) * size.height, 0.01f) << i;
    }
  }
}

TEST(TileShopTest, PickingAnotherHeroSendsTheFormerOneHome) {
  HubFixture f(HubFixture::withStore({{storeKey(StoreKey::SelectedHero), 3}}));
  TileShop* tile = f.hub()->heroesTile;
  const eng::Size size = tile->getContentSize();
  f.rt.frames(15);  // the Warrior is half way to the front
  tile->selectHero(1);
  // A walk takes 30 frames: after 29 the Knight is still short of the front, and the next frame
  // lands it. By then the Warrior, turned back half way, must be home too.
  f.rt.frames(29);
  EXPECT_GT(tile->knightFigure->getPositionY(), 0.45f * size.height);
  f.rt.frames(1);
  EXPECT_NEAR(tile->knightFigure->getPositionX(), 0.5f * size.width, 0.01f);
  EXPECT_NEAR(tile->knightFigure->getPositionY(), 0.45f * size.height, 0.01f);
  EXPECT_NEAR(tile->warriorFigure->getPositionX(), 0.8f * size.width, 0.01f);
  EXPECT_NEAR(tile->warriorFigure->getPositionY(), 0.6f * size.height, 0.01f);
  EXPECT_GT(tile->knightFigure->getLocalZOrder(), tile->mageFigure->getLocalZOrder());
}
