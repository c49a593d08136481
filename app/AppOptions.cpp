/*
 * Turns the command line into an AppOptions value and writes the help text. Both work from
 * optionTable(): parseAppOptions() looks each argument up there and runs the entry's apply
 * function, which checks the value and stores it, and helpText() prints the same entries. The
 * first error stops the parsing and is returned as text for the caller to print. Once every
 * argument has been taken, a last check refuses options that do not go together, such as simulator
 * options without --simulate.
 */
#include "app/AppOptions.h"

#include <charconv>
#include <cstdlib>
#include <functional>

#include "app/SimulationBot.h"
#include "engine/services/LocalTimeText.h"

namespace app {

namespace {

// A decimal number filling the whole text (digits, with a '-' for a negative one), or nothing.
std::optional<long> wholeNumber(const std::string& text) {
  long n = 0;
  const char* end = text.data() + text.size();
  // from_chars() takes no leading space or plus sign and reports a number too large for long. It
  // stops at the first character that does not fit, so for 12x stop is not the end and the text is
  // refused, as is an empty one.
  const auto [stop, error] = std::from_chars(text.data(), end, n);
  if (error != std::errc() || stop != end) return std::nullopt;
  return n;
}

// A whole number from low to high, or an error naming the option.
std::string parseWholeNumber(const std::string& option, const std::string& text, long low, long high,
                             std::optional<int>& into) {
  const std::optional<long> n = wholeNumber(text);
  if (!n || *n < low || *n > high)
    return option + ": '" + text + "' is not a whole number from " + std::to_string(low) + " to " + std::to_string(high);
  // Stored only after the range check, so a refused value leaves the option unset; the bounds the
  // callers pass fit an int.
  into = static_cast<int>(*n);
  return std::string();
}

std::string policyNames() {
  std::string names;
  for (const SimulationPolicyName& entry : simulationPolicies())
    names += std::string(names.empty() ? "" : "|") + entry.name;
  return names;
}

// One command-line option: its name, the name of its value (empty for a switch), what it does,
// and how its value is taken (returns an error, empty when fine).
struct CommandLineOption {
  const char* name;
  const char* value;
  const char* help;
  std::function<std::string(AppOptions&, const std::string&)> apply;
  const char* shortName = nullptr;  // a one-letter spelling, where there is one
};

const std::vector<CommandLineOption>& optionTable() {
  // The table keeps only the pointer from c_str(), so this string has to live as long as the
  // table. Both are static, and this one is built first and destroyed last.
  static const std::string policyHelp = "with --simulate: how the bot plays, " + policyNames() + " (default greedy)";
  static const std::vector<CommandLineOption> table = {
      {"--headless", "", "no window; fixed 1/60 s frames of virtual time, as fast as the CPU allows",
       [](AppOptions& o, const std::string&) { o.headless = true; return std::string(); }},
      {"--size", "WxH", "screen size in pixels (default 540x960, or the largest 9:16 size that fits the display)",
       [](AppOptions& o, const std::string& v) {
         o.size = parseScreenSize(v);
         return o.size ? std::string()
                       : "--size: '" + v + "' is not WxH with whole numbers from 1 to " + std::to_string(kMaxScreenSide);
       }},
      {"--data-dir", "DIR", "where the progress file lives (default $XDG_DATA_HOME/tarnwold, else ~/.local/share/tarnwold)",
       [](AppOptions& o, const std::string& v) {
         // The app's setup takes an empty directory for one that could not be found, so an empty
         // name is caught here with its own message.
         if (v.empty()) return std::string("--data-dir: the directory name is empty");
         o.dataDir = v;
         return std::string();
       }},
      {"--seed", "N", "seed of the game's random generator",
       [](AppOptions& o, const std::string& v) {
         const std::optional<long> n = wholeNumber(v);
         if (!n) return "--seed: '" + v + "' is not a whole number";
         o.seed = *n;
         return std::string();
       }},
      {"--time", "YYYY-MM-DDTHH:MM:SS", "local time at start; it then advances with the game's clock",
       [](AppOptions& o, const std::string& v) {
         eng::LocalTimeParse parsed = eng::parseLocalTime(v);
         if (!parsed.time) return "--time: " + parsed.error;
         o.time = parsed.time;
         return std::string();
       }},
      {"--script", "FILE", "input script (see below); the program exits when it ends",
       [](AppOptions& o, const std::string& v) { o.scriptFile = v; return std::string(); }},
      {"--record", "FILE", "writes the session's input as a script that replays it",
       [](AppOptions& o, const std::string& v) { o.recordFile = v; return std::string(); }},
      {"--trace", "FILE", "one line per platform event (sound, music, volume, ad, url, scene)",
       [](AppOptions& o, const std::string& v) { o.traceFile = v; return std::string(); }},
      {"--log", "FILE", "the debug log lines, one a line, exactly as formatted",
       [](AppOptions& o, const std::string& v) { o.logFile = v; return std::string(); }},
      {"--ads", "ready|none", "whether the ad service has an ad ready (default ready)",
       [](AppOptions& o, const std::string& v) {
         if (v == "ready") o.adsReady = true;
         else if (v == "none") o.adsReady = false;
         else return "--ads: '" + v + "' is neither ready nor none";
         return std::string();
       }},
      {"--simulate", "RUNS", "plays RUNS whole runs headless with a bot and prints their table; the save is only read",
       [](AppOptions& o, const std::string& v) { return parseWholeNumber("--simulate", v, 1, 1000000, o.simulateRuns); }},
      {"--hero", "1|2|3", "with --simulate: Knight, Mage or Warrior (default: the save's hero)",
       [](AppOptions& o, const std::string& v) { return parseWholeNumber("--hero", v, 1, 3, o.hero); }},
      {"--curse", "ID", "with --simulate: the day's curse or gift, 1 to 30, or 0 for none (default: the hub's roll)",
       [](AppOptions& o, const std::string& v) { return parseWholeNumber("--curse", v, 0, 30, o.curse); }},
      {"--policy", "NAME", policyHelp.c_str(),
       [](AppOptions& o, const std::string& v) {
         // Parsed only to check the name; the name itself is stored, and the policy value is
         // dropped.
         SimulationPolicy policy;
         if (!parseSimulationPolicy(v, policy)) return "--policy: '" + v + "' is not one of " + policyNames();
         o.policy = v;
         return std::string();
       }},
      {"--csv", "FILE", "with --simulate: also writes one line per run to FILE",
       [](AppOptions& o, const std::string& v) { o.csvFile = v; return std::string(); }},
      {"--keep", "", "with --simulate: writes the save as the runs left it",
       [](AppOptions& o, const std::string&) { o.keep = true; return std::string(); }},
      {"--jobs", "N", "with --simulate: plays the runs on N processes at once; the table is the same (default 1)",
       [](AppOptions& o, const std::string& v) { return parseWholeNumber("--jobs", v, 1, 256, o.jobs); }},
      {"--demo", "", "shows the engine's demonstration scene instead of the game",
       [](AppOptions& o, const std::string&) { o.demo = true; return std::string(); }},
      {"--help", "", "this text", [](AppOptions& o, const std::string&) { o.help = true; return std::string(); }, "-h"},
      {"--version", "", "the game's version",
       [](AppOptions& o, const std::string&) { o.version = true; return std::string(); }},
  };
  return table;
}

// The script's lines, for --help.
constexpr const char* kScriptLines[][2] = {
    {"wait SECONDS", "let the game run (rounded to whole 1/60 s frames)"},
    {"tap X Y", "finger down and up at once at X Y, fractions of the screen from the bottom-left"},
    {"drag X1 Y1 X2 Y2 SECONDS", "finger down at X1 Y1, moved once a frame to X2 Y2, lifted there"},
    {"screenshot FILE.png", "writes what the screen shows as a PNG"},
    {"key NAME", "a key press: Left, Up, Right, 1, 2, 3, Escape, Return, P, F11"},
    {"quit", "ends the program"},
    {"# ...", "a comment; blank lines are allowed too"},
};

}  // namespace

std::optional<eng::Size> parseScreenSize(const std::string& text) {
  size_t x = text.find('x');
  if (x == std::string::npos) return std::nullopt;
  auto number = [](const std::string& part) -> int {
    // Five characters at most are let through, which keeps the cast to int in range. Zero stands
    // for every malformed part, as the range check below refuses it: in 540x960x2 the second part
    // is 960x2, no whole number, so the size is refused.
    if (part.size() > 5 || part.find('-') != std::string::npos) return 0;
    return static_cast<int>(wholeNumber(part).value_or(0));
  };
  // For 540x960 the x is at index 3, giving 540 and 960; a missing side gives an empty part and so
  // 0.
  int w = number(text.substr(0, x)), h = number(text.substr(x + 1));
  if (w < 1 || h < 1 || w > kMaxScreenSide || h > kMaxScreenSide) return std::nullopt;
  return eng::Size(float(w), float(h));
}

OptionsParse parseAppOptions(const std::vector<std::string>& args) {
  OptionsParse result;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i], value;
    // Tells --log= from --log: the first has an empty value of its own, the second takes the next
    // argument. It also lets a switch refuse --headless= although the value is empty.
    bool inlineValue = false;
    // Only the first = splits, so --script=a=b names the file a=b. A short name is not split, so
    // -h=1 is an unknown option.
    if (size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
      inlineValue = true;
    }
    const CommandLineOption* option = nullptr;
    for (const CommandLineOption& candidate : optionTable())
      if (name == candidate.name || (candidate.shortName && name == candidate.shortName)) option = &candidate;
    if (!option) {
      result.error = "unknown option '" + args[i] + "' (try --help)";
      return result;
    }
    bool wantsValue = option->value[0] != '\0';
    if (wantsValue && !inlineValue) {
      if (i + 1 >= args.size()) {
        result.error = name + " needs a value: " + name + " " + option->value;
        return result;
      }
      // The next argument is taken as it stands, even when it begins with a dash, and the index
      // moves past it. That is what makes --seed -5 possible.
      value = args[++i];
    } else if (!wantsValue && inlineValue) {
      result.error = name + " takes no value";
      return result;
    }
    // Options are applied in the order given, so when one is repeated the later value replaces the
    // earlier one.
    if (std::string error = option->apply(result.options, value); !error.empty()) {
      result.error = error;
      return result;
    }
  }
  const AppOptions& o = result.options;
  if (!o.simulateRuns) {
    // Looks at the finished options, so --hero may stand before --simulate. The number options are
    // optionals, so --curse 0 counts as given although its value is zero.
    const char* needsSimulate = o.hero      ? "--hero"
                                : o.curse   ? "--curse"
                                : o.csvFile ? "--csv"
                                : o.keep    ? "--keep"
                                : o.jobs    ? "--jobs"
                                            : nullptr;
    // The policy is a plain string and not an optional, so it counts as given when it differs from
    // greedy.
    if (!needsSimulate && o.policy != "greedy") needsSimulate = "--policy";
    if (needsSimulate) result.error = std::string(needsSimulate) + " is read only with --simulate RUNS";
  } else if (o.scriptFile || o.recordFile || o.demo || o.traceFile) {
    result.error = "--simulate plays by itself: it takes no --script, --record, --trace or --demo";
  }
  return result;
}

std::string helpText() {
  std::string text =
      "Usage: tarnwold [OPTION]...\n"
      "Tarnwold, a game of floating islands. Opens a window unless told to run headless.\n\nOptions:\n";
  auto row = [&text](const std::string& left, const char* right) {
    std::string padded = "  " + left;
    // Descriptions start after 31 characters: "  --headless" has 12 and gets 19 spaces. A left
    // part of 31 or more is kept whole and followed by two spaces.
    if (padded.size() < 31) padded.resize(31, ' ');
    else padded += "  ";
    text += padded + right + "\n";
  };
  // An entry with a short name shows it first, as in "-h, --help"; a switch has an empty value
  // name and shows none.
  for (const CommandLineOption& option : optionTable())
    row((option.shortName ? std::string(option.shortName) + ", " : std::string()) + option.name +
            (option.value[0] ? std::string(" ") + option.value : std::string()),
        option.help);
  text += "\nPolicies of the simulator's bot (--policy):\n";
  for (const SimulationPolicyName& entry : simulationPolicies()) row(entry.name, entry.description);
  text += "\nScript lines (--script):\n";
  // These lines only describe the script; parseInputScript() decides what is accepted, so a new
  // command has to be added in both places.
  for (const auto& line : kScriptLines) row(line[0], line[1]);
  text += "\nKeys in the window: Left, Up, Right, 1, 2, 3, Escape, Return, P; F11 toggles fullscreen.\n";
  return text;
}

}  // namespace app
