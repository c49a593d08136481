#pragma once

// The whole of "tarnwold --help", as a player reads it: every option once, the bot's policies once.
inline constexpr const char* kHelpText = R"(Usage: tarnwold [OPTION]...
Tarnwold, a game of floating islands. Opens a window unless told to run headless.

Options:
  --headless                   no window; fixed 1/60 s frames of virtual time, as fast as the CPU allows
  --size WxH                   screen size in pixels (default 540x960, or the largest 9:16 size that fits the display)
  --data-dir DIR               where the progress file lives (default $XDG_DATA_HOME/tarnwold, else ~/.local/share/tarnwold)
  --seed N                     seed of the game's random generator
  --time YYYY-MM-DDTHH:MM:SS   local time at start; it then advances with the game's clock
  --script FILE                input script (see below); the program exits when it ends
  --record FILE                writes the session's input as a script that replays it
  --trace FILE                 one line per platform event (sound, music, volume, ad, url, scene)
  --log FILE                   the debug log lines, one a line, exactly as formatted
  --ads ready|none             whether the ad service has an ad ready (default ready)
  --simulate RUNS              plays RUNS whole runs headless with a bot and prints their table; the save is only read
  --hero 1|2|3                 with --simulate: Knight, Mage or Warrior (default: the save's hero)
  --curse ID                   with --simulate: the day's curse or gift, 1 to 30, or 0 for none (default: the hub's roll)
  --policy NAME                with --simulate: how the bot plays, greedy|forward|idle (default greedy)
  --csv FILE                   with --simulate: also writes one line per run to FILE
  --keep                       with --simulate: writes the save as the runs left it
  --jobs N                     with --simulate: plays the runs on N processes at once; the table is the same (default 1)
  --demo                       shows the engine's demonstration scene instead of the game
  -h, --help                   this text
  --version                    the game's version

Policies of the simulator's bot (--policy):
  greedy                       coins, chests, gems and potions first, traps never; skills when they pay off
  forward                      always the island ahead, at once; no skills
  idle                         touches nothing in a run: the step clock hops forward

Script lines (--script):
  wait SECONDS                 let the game run (rounded to whole 1/60 s frames)
  tap X Y                      finger down and up at once at X Y, fractions of the screen from the bottom-left
  drag X1 Y1 X2 Y2 SECONDS     finger down at X1 Y1, moved once a frame to X2 Y2, lifted there
  screenshot FILE.png          writes what the screen shows as a PNG
  key NAME                     a key press: Left, Up, Right, 1, 2, 3, Escape, Return, P, F11
  quit                         ends the program
  # ...                        a comment; blank lines are allowed too

Keys in the window: Left, Up, Right, 1, 2, 3, Escape, Return, P; F11 toggles fullscreen.
)";
