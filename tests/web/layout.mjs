// Where the game's buttons stand, as fractions of the screen from its bottom-left corner (the
// numbers of the app's scripts), worked out for any screen size from the game's own layout rules
// and its images' pixel sizes, as tests/app's end-to-end scripts do for 540x960.
import { pngSize } from './harness.mjs';

// The menu's "Play" and the hub's "Crawl" share a place; the hub's tiles stand around the hero.
export const MENU_PLAY = [0.5, 0.15];
export const HUB = {
  crawl: [0.5, 0.15],
  shop: [0.5, 0.65],
  heroes: [0.5, 0.475],
  curse: [0.2, 0.475],
  achievements: [0.8, 0.475],
};

// The run is drawn in the largest 9:16 frame that fits the screen, centred on whole pixels.
export function runFrame(screen) {
  const width = Math.min(screen.width, (screen.height * 9) / 16);
  const height = Math.min(screen.height, (screen.width * 16) / 9);
  return { x: Math.floor((screen.width - width) / 2), y: Math.floor((screen.height - height) / 2), width, height };
}

function inFrame(screen, fx, fy) {
  const f = runFrame(screen);
  return [(f.x + fx * f.width) / screen.width, (f.y + fy * f.height) / screen.height];
}

// The islands ahead of a hero at rest, and the pause button, as fractions of the run's frame.
export const runPoint = {
  forward: (screen) => inFrame(screen, 0.5, 0.604),
  left: (screen) => inFrame(screen, 0.2, 0.458),
  right: (screen) => inFrame(screen, 0.8, 0.458),
  pause: (screen) => inFrame(screen, 0.9, 0.88),
};

// A point of a panel image centred in a box, at the panel's scale.
function onPanel(box, image, scale, px, py) {
  return [box.x + box.width / 2 + (px - 0.5) * image.width * scale, box.y + box.height / 2 + (py - 0.5) * image.height * scale];
}

// The game-over panel rises to the middle of the run's frame at 0.35 of its height (0.94 of its
// width at most); its buttons stand at fractions of its image.
export function gameOverButton(screen, name) {
  const at = { shop: [0.3, 0.2], restart: [0.7, 0.2], doubleCoins: [0.725, 0.65], doubleGems: [0.725, 0.45] }[name];
  const image = pngSize('GameOverTable.png');
  const f = runFrame(screen);
  const scale = Math.min((0.35 * f.height) / image.height, (0.94 * f.width) / image.width);
  const [x, y] = onPanel(f, image, scale, at[0], at[1]);
  return [x / screen.width, y / screen.height];
}

// The upgrade shop: a square panel in the middle of the hub, its five tabs on its right edge at
// fixed heights, each 0.18 of the panel's height, and its close button beside the title. The panel
// takes 0.44 of the hub's height, or less where that would push what stands out on its right
// (a tab, or the close button) closer than 0.015 of the width to the screen's edge.
export const SHOP_TAB_HEIGHTS = [0.9, 0.725, 0.55, 0.375, 0.2];
export function shopTabs(screen) {
  const panel = pngSize('BigTable.png');
  const tab = pngSize('Tab.png');
  const close = pngSize('ButtonClose.png');
  const tabWidth = (tab.width * 0.18 * panel.height) / tab.height;  // in the panel image's pixels
  const closeRight = 0.88 * panel.width + (close.width * 0.25 * panel.height) / close.height;
  const fromCentre = Math.max(panel.width + tabWidth, closeRight) - panel.width / 2;
  const scale = Math.min((0.44 * screen.height) / panel.height, ((0.5 - 0.015) * screen.width) / fromCentre);
  const box = { x: 0, y: 0, width: screen.width, height: screen.height };
  return SHOP_TAB_HEIGHTS.map((h) => {
    const [x, y] = onPanel(box, panel, scale, 1 + tabWidth / 2 / panel.width, h);
    return [x / screen.width, y / screen.height];
  });
}
