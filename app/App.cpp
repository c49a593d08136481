/*
 * Runs the program from its arguments to an exit code. runApp() answers bad arguments, help,
 * version and simulation requests and hands other runs to an AppRun, whose run() calls setUp(),
 * startGame() and then the platform's loop. The loop calls back through PlatformClient:
 * stepFrame() delivers the script's due input and advances the game by one fixed step, drawFrame()
 * shows the result. Window and script input meet in touch() and key(), which record them against
 * the frame count. After the loop the save, the recording and the other outputs are finished, and
 * a failure there spoils a good exit code.
 */
#include "app/App.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>

#include "app/AdCard.h"
#include "engine/FrameSignature.h"
#include "app/AppOptions.h"
#include "app/DemoScene.h"
#include "app/InputRecorder.h"
#include "app/InputScript.h"
#include "app/Platform.h"
#include "app/RegularFileReader.h"
#include "app/SaveFileGuard.h"
#include "app/StopSignals.h"
#include "app/Simulator.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/backends/sdl/DesktopAdService.h"
#include "engine/services/FileProgressStore.h"
#include "engine/services/SaveLock.h"
#include "engine/services/LocalTimeText.h"
#include "engine/services/Lrand48Random.h"
#include "engine/services/PinnedLocalClock.h"
#include "engine/services/OutputFile.h"
#include "engine/services/ProgressStoreSlot.h"
#include "engine/services/StreamLog.h"
#include "engine/services/SystemLocalClock.h"
#include "engine/services/TraceLog.h"
#include "engine/services/TracingAdService.h"
#include "engine/services/TracingAudioPlayer.h"
#include "engine/services/TracingBrowser.h"
#include "game/shell/AppDelegate.h"
#include "game/shell/GameInfo.h"
#include "game/shell/SceneFlow.h"
#include "game/shell/StoreMergeRules.h"

namespace app {

namespace {

constexpr const char* kProgramName = "tarnwold";
constexpr const char* kDataFolderName = "tarnwold";
constexpr const char* kFontFile = "fonts/pixel.ttf";
constexpr const char* kWindowIconFile = "Icon64.png";

std::string executableDir() {
  std::error_code ec;
  // The link names the running executable, so the assets are found whatever directory the program
  // was started from. When it cannot be read, the current directory stands in.
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : exe.parent_path().string();
}

enum class DataDirAccess { Writable, ReadOnly, Unusable };

// Makes sure the progress file's folder exists. One that cannot be written is still played from:
// the store reads the save and says that nothing will be saved.
DataDirAccess prepareDataDir(const std::string& dir, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    error = "cannot create the data directory " + dir + ": " + ec.message();
    return DataDirAccess::Unusable;
  }
  if (!std::filesystem::is_directory(dir, ec)) {
    error = "the data directory " + dir + " is not a directory";
    return DataDirAccess::Unusable;
  }
  // Creating a file in a directory needs both write and search permission, so either one missing
  // makes it read-only.
  return ::access(dir.c_str(), W_OK | X_OK) == 0 ? DataDirAccess::Writable : DataDirAccess::ReadOnly;
}

// The trace's name of a scene: the class of the layer that is its first child.
std::string sceneClassName(eng::Scene* scene) {
  if (scene && !scene->getChildren().empty())
    if (auto* layer = dynamic_cast<eng::ColorLayer*>(scene->getChildren().front()))
      if (layer->layerClassName()[0] != '\0') return layer->layerClassName();
  // A null scene, one without children, a first child that is no ColorLayer or one with an empty
  // class name ends up here.
  return "Scene";
}

// Scales fractions of the screen to pixels: 0.5 and 0.25 on a 540x960 screen give (270, 240).
eng::Vec2 fractionToScreen(double x, double y, eng::Size screen) {
  return eng::Vec2(static_cast<float>(x * screen.width), static_cast<float>(y * screen.height));
}

// Everything one run of the program sets up, in the order it is needed and torn down backwards.
class AppRun : public PlatformClient {
 public:
  // The environment is kept by reference, so the caller's object has to outlive the run.
  AppRun(AppOptions options, const AppEnvironment& environment)
      : options_(std::move(options)), environment_(environment), err_(environment.err ? *environment.err : std::cerr) {}
  ~AppRun() override;

  int run();

  // --- the platform's events and frames -------------------------------------------------------
  void onTouch(TouchPhase phase, int id, eng::Vec2 screenPoint) override;
  void onKey(eng::KeyCode pressed) override { key(pressed); }
  void onQuit() override { quit_ = true; }
  void onEnterBackground() override { delegate_.applicationDidEnterBackground(); }
  void onEnterForeground() override { delegate_.applicationWillEnterForeground(); }
  bool stepFrame() override;
  void drawFrame() override { draw(); }
  std::optional<uint64_t> frameSignature() override;
  std::optional<eng::Rect> changedArea() override;
  double quietSecondsAhead() override;
  bool isQuitting() const override { return quit_ || (stopSignals_ && stopSignals_->received() != 0); }

 private:
  // Prints one line on the error stream and hands the code back, so setup steps can end with
  // return fail(...). Steps at the end of the run use it for the line alone.
  int fail(int code, const std::string& message) {
    err_ << kProgramName << ": " << message << "\n";
    return code;
  }
  int setUp();
  std::string outputClash() const;
  bool startGame();
  bool saveAtExit();
  bool outputsWritten();
  void deliverDueInput();
  void deliver(const ScriptEvent& event);
  void step();
  void draw();
  void touch(TouchPhase phase, int id, eng::Vec2 screenPoint);
  void key(eng::KeyCode key);
  void screenshot(const std::string& file, int line);
  std::string recordingHeader() const;
  bool writeRecording();

  AppOptions options_;
  const AppEnvironment& environment_;
  std::ostream& err_;
  eng::Size screen_;
  std::string dataDir_;
  long seed_ = 1;
  eng::LocalTime startTime_;
  std::optional<InputScript> script_;
  // Opened during setup, so that a bad path is reported before the game is played, and written
  // once at the end by writeRecording().
  eng::OutputFile recordFile_;
  std::optional<StopSignals> stopSignals_;  // from the first frame to the last save

  // The platform, the services, then the director that uses them all (destroyed first).
  eng::StreamLog log_{true};
  eng::TraceLog trace_{false};
  std::unique_ptr<eng::SaveLock> dataDirLock_;  // held until the last save is written
  std::unique_ptr<Platform> platform_;
  std::unique_ptr<eng::ProgressStoreSlot> store_;
  std::unique_ptr<eng::AudioPlayer> audio_;
  std::unique_ptr<eng::TracingAudioPlayer> tracedAudio_;
  std::unique_ptr<eng::DesktopAdService> ads_;
  std::unique_ptr<eng::TracingAdService> tracedAds_;
  std::unique_ptr<eng::Browser> browser_;
  std::unique_ptr<eng::TracingBrowser> tracedBrowser_;
  eng::Lrand48Random random_;
  std::unique_ptr<eng::LocalClock> clock_;
  std::unique_ptr<eng::Vibrator> vibrator_;
  std::unique_ptr<eng::SystemPreferences> preferences_;
  std::unique_ptr<eng::ProgressBackup> backup_;
  std::unique_ptr<AdCard> adCard_;
  std::unique_ptr<eng::Director> director_;
  game::AppDelegate delegate_;

  std::unique_ptr<eng::FrameSignature> signature_;  // kept: its list of draws is reused every frame
  std::optional<ScriptPlayer> player_;
  std::optional<InputRecorder> recorder_;
  uint64_t frame_ = 0;  // game frames run so far: the clock of scripts and recordings
  bool quit_ = false;
  // Set by a screenshot that could not be written; the session goes on and run() turns it into
  // kExitFailed at the end.
  bool failed_ = false;
  int cardPress_ = -1;  // the touch that closed the ad card, kept from the game until it ends
};

// Member order alone would destroy delegate_ before director_, as it is declared later. Resetting
// the director here ends it while the delegate, the services and the renderer still exist. The
// card follows while the platform is there, since its destructor releases its texts through the
// renderer.
AppRun::~AppRun() {
  director_.reset();
  adCard_.reset();
}

int AppRun::run() {
  if (int code = setUp(); code != kExitOk) return code;
  if (!startGame()) return fail(kExitFailed, "the game could not start");
  // A signal from outside stops the frames; the last save and the outputs are still written. The
  // handlers are in place before the game says it runs until interrupted, so a signal sent at once
  // on reading that line ends it as cleanly as one during the frames.
  stopSignals_.emplace();
  if (options_.headless && !player_)
    err_ << kProgramName << ": headless with no --script: running until interrupted (Ctrl+C)\n";
  int code = platform_->run(*this);
  if (const int signal = stopSignals_->received(); signal != 0) {
    // Stopped from outside: fine for an endless session, a failure for a script cut short.
    if (player_ && !player_->finished()) {
      // A script interrupted by SIGTERM (15) gives 128 + 15 = 143. A script that had already
      // finished takes the other branch and counts as a success.
      code = kExitStoppedBySignal + signal;
      fail(code, "stopped by " + std::string(StopSignals::name(signal)) + " before the script ended");
    } else {
      code = kExitOk;
    }
  }
  // Each call stands to the left of &&, so all three steps run even after an earlier failure. A
  // code that is already bad is kept: 143 from a signal stays 143 when the save fails too.
  if (!saveAtExit() && code == kExitOk) code = kExitFailed;
  if (!writeRecording() && code == kExitOk) code = kExitFailed;
  if (!outputsWritten() && code == kExitOk) code = kExitFailed;
  if (code == kExitOk && failed_) code = kExitFailed;
  stopSignals_.reset();
  return code;
}

int AppRun::setUp() {
  // Everything the arguments name is checked before anything is written.
  if (options_.scriptFile) {
    FileRead read = readRegularFile(*options_.scriptFile, kMaxScriptBytes);
    if (!read.error.empty()) return fail(kExitBadUsage, "cannot read the script " + *options_.scriptFile + ": " + read.error);
    ScriptParse parsed = parseInputScript(read.text);
    if (!parsed.error.empty()) return fail(kExitBadUsage, "script " + *options_.scriptFile + ", " + parsed.error);
    script_ = std::move(parsed.script);
  }
  dataDir_ = options_.dataDir ? *options_.dataDir : defaultDataDir(environment_);
  if (dataDir_.empty()) return fail(kExitBadUsage, "no data directory: set HOME or give --data-dir");
  std::string error;
  const DataDirAccess access = prepareDataDir(dataDir_, error);
  if (access == DataDirAccess::Unusable) return fail(kExitBadUsage, error);
  // Comes after the script is parsed and the directory is known, because the script's screenshot
  // files are compared with the save too, and before any output is opened, so that a save named by
  // mistake is not opened for writing.
  if (std::string clash = outputClash(); !clash.empty()) return fail(kExitBadUsage, clash);
  // A read-only directory is played from without the lock, since this run will not save there.
  if (access == DataDirAccess::Writable) {
    eng::SaveLock::Attempt lock = eng::SaveLock::acquire(dataDir_);
    if (lock.outcome == eng::SaveLock::Outcome::HeldElsewhere)
      return fail(kExitBadUsage, "the game is already running with the data directory " + dataDir_ +
                                     "; close it first, or give another --data-dir");
    if (lock.outcome == eng::SaveLock::Outcome::Failed) return fail(kExitBadUsage, lock.error);
    // Kept here until the store exists, then handed to a file store below; if setup fails in
    // between, the lock object goes with this run.
    dataDirLock_ = std::move(lock.lock);
  }
  if (options_.recordFile) {
    recordFile_ = eng::openOutputFile(*options_.recordFile, false, error);
    if (!recordFile_) return fail(kExitBadUsage, "cannot write the recording " + *options_.recordFile + ": " + error);
  }
  if (options_.traceFile && !trace_.writeToFile(*options_.traceFile, false, &error))
    return fail(kExitBadUsage, "cannot write the trace " + *options_.traceFile + ": " + error);
  if (options_.logFile && !log_.writeToFile(*options_.logFile, false, &error))
    return fail(kExitBadUsage, "cannot write the log " + *options_.logFile + ": " + error);

  // The screen, and what draws it.
  PlatformSettings settings;
  settings.title = game::kGameName;
  settings.log = &log_;
  settings.iconFile = environment_.assetDir + "/" + kWindowIconFile;
  platform_ = createPlatform(options_, settings, &error);
  if (!platform_) return fail(kExitFailed, error);
  screen_ = platform_->screen();

  // The services.
  store_ = std::make_unique<eng::ProgressStoreSlot>(platform_->openStore(dataDir_, log_));
  // A platform may open another kind of store; the merge rules and the lock concern only the file
  // store.
  if (auto* file = dynamic_cast<eng::FileProgressStore*>(&store_->current())) {
    file->setMergeRules(game::storeMergeRule);
    file->holdLock(std::move(dataDirLock_));
  }
  audio_ = platform_->createAudio(environment_.assetDir, log_);
  tracedAudio_ = std::make_unique<eng::TracingAudioPlayer>(*audio_, trace_);
  eng::DesktopAdService::CardRequest showCard;
  // Platforms without a card leave showCard empty and adCard_ null, which is why the input and
  // frame methods test the pointer.
  if (platform_->showsAdCard()) {
    adCard_ = std::make_unique<AdCard>(platform_->renderer(), environment_.assetDir + "/" + kFontFile);
    // The service says whether the ad is an interstitial, the card wants to know whether it is
    // rewarded, hence the negation.
    showCard = [this](const std::string&, bool interstitial) { adCard_->show(!interstitial); };
  }
  ads_ = std::make_unique<eng::DesktopAdService>(options_.adsReady, std::move(showCard));
  tracedAds_ = std::make_unique<eng::TracingAdService>(*ads_, trace_);
  browser_ = platform_->createBrowser(log_);
  tracedBrowser_ = std::make_unique<eng::TracingBrowser>(*browser_, trace_);
  if (options_.time) {
    startTime_ = *options_.time;
    clock_ = std::make_unique<eng::PinnedLocalClock>(*options_.time);
  } else {
    clock_ = std::make_unique<eng::SystemLocalClock>();
    startTime_ = clock_->now();
  }
  // Kept even when the platform picks it, so the recording's header can name the seed that was
  // really used.
  seed_ = options_.seed ? *options_.seed : platform_->defaultSeed();
  random_.seed(seed_);

  vibrator_ = platform_->createVibrator();
  preferences_ = platform_->createPreferences();
  backup_ = platform_->createBackup(dataDir_, *store_, log_);

  // The game gets the tracing wrappers in place of the audio, ad and browser services they wrap,
  // so what it asks of those goes through the trace. The pointers are borrowed from this object.
  eng::ServiceSet services{store_.get(), tracedAudio_.get(), tracedAds_.get(), tracedBrowser_.get(),
                           &log_,        &random_,           clock_.get(),       vibrator_.get(),
                           preferences_.get(), backup_.get()};
  // Around a letterboxed screen the game's own background goes on.
  platform_->renderer().setBarColor(game::kSceneBackground);
  director_ = std::make_unique<eng::Director>(platform_->renderer(), services, screen_, environment_.assetDir);
  director_->onSceneStarted = [this](eng::Scene* scene) { trace_.add("scene " + sceneClassName(scene)); };

  if (script_) player_.emplace(*script_);
  // The header quotes the seed, the start time and the screen size, so the recorder can only be
  // made once all three are settled.
  if (options_.recordFile) recorder_.emplace(screen_, recordingHeader());
  return kExitOk;
}

// The outputs named on the command line and in the script, none of which may be the save.
std::string AppRun::outputClash() const {
  std::vector<std::pair<const char*, std::string>> outputs;
  if (options_.recordFile) outputs.emplace_back("--record", *options_.recordFile);
  if (options_.traceFile) outputs.emplace_back("--trace", *options_.traceFile);
  if (options_.logFile) outputs.emplace_back("--log", *options_.logFile);
  if (script_)
    for (const ScriptEvent& event : script_->events)
      if (event.kind == ScriptEvent::Kind::Screenshot) outputs.emplace_back("screenshot", event.file);
  for (const auto& [option, file] : outputs)
    if (std::string clash = outputClashWithSave(file, dataDir_); !clash.empty())
      return std::string(option) + ": " + clash + "; name another file";
  return std::string();
}

// Values kept in memory after failed saves (or not yet saved) get one more try as the game ends.
// When that fails too, the session ends with a line saying what is not saved, and fails.
bool AppRun::saveAtExit() {
  auto* file = store_ ? dynamic_cast<eng::FileProgressStore*>(&store_->current()) : nullptr;
  // A store that is not a file, is read-only or has nothing pending counts as a success: there is
  // nothing for this method to write.
  if (!file || file->readOnly() || !file->hasUnsavedValues()) return true;
  if (file->flush()) {
    log_.write("Progress: saved at exit to " + file->path());
    return true;
  }
  const std::string unsaved = file->unsavedValuesText(64);
  log_.write("Progress: the last save at exit failed as well; what was earned since the last save that landed "
             "is not in " + file->path());
  fail(kExitFailed, "progress is not saved in " + file->path() + " (" + file->lastFailure() + "); not saved: " + unsaved);
  return false;
}

// The log and the trace reached their files whole.
bool AppRun::outputsWritten() {
  bool written = true;
  if (options_.logFile && !log_.fileError().empty()) {
    fail(kExitFailed, "cannot write the log " + *options_.logFile + ": " + log_.fileError());
    written = false;
  }
  if (options_.traceFile && !trace_.fileError().empty()) {
    fail(kExitFailed, "cannot write the trace " + *options_.traceFile + ": " + trace_.fileError());
    written = false;
  }
  return written;
}

std::string AppRun::recordingHeader() const {
  char size[32];
  std::snprintf(size, sizeof size, "%dx%d", int(screen_.width), int(screen_.height));
  // With a 540x960 screen, seed 7 and no ads the options read --size 540x960 --seed 7, then the
  // time, then --ads none. The ads and demo options appear only when they differ from the default.
  return std::string(game::kGameName) + " input; replay with --script FILE --size " + size + " --seed " +
         std::to_string(seed_) + " --time " + eng::formatLocalTime(startTime_) + (options_.adsReady ? "" : " --ads none") +
         (options_.demo ? " --demo" : "") + " and the same progress file";
}

bool AppRun::startGame() {
  if (options_.demo) {
    // The delegate is bypassed for the demo, so the frame interval and the first scene are set
    // here.
    director_->setAnimationInterval(kFrameSeconds);
    director_->runWithScene(DemoScene::createScene());
    return director_->getRunningScene() != nullptr;
  }
  return delegate_.applicationDidFinishLaunching();
}

// --- input -----------------------------------------------------------------------------------------

void AppRun::touch(TouchPhase phase, int id, eng::Vec2 p) {
  if (recorder_) {
    using R = InputRecorder::TouchPhase;
    // A cancelled touch is recorded as an ended one, as the events deliver() can handle include no
    // cancel.
    R recorded = phase == TouchPhase::Began ? R::Began : phase == TouchPhase::Moved ? R::Moved : R::Ended;
    // Stamped with the same counter that deliverDueInput() reads, so a recording and its replay
    // count frames alike.
    recorder_->touch(frame_, recorded, id, p);
  }
  switch (phase) {
    case TouchPhase::Began: director_->touchBegan(id, p); break;
    case TouchPhase::Moved: director_->touchMoved(id, p); break;
    case TouchPhase::Ended: director_->touchEnded(id, p); break;
    case TouchPhase::Cancelled: director_->touchCancelled(id, p); break;
  }
}

void AppRun::onTouch(TouchPhase phase, int id, eng::Vec2 p) {
  // A press on the ad card closes it and never reaches the game (nor the recording).
  if (phase == TouchPhase::Began && adCard_ && adCard_->takesTouch(p, screen_)) {
    // Remembers the finger so that its later moves and its release are swallowed as well;
    // otherwise the game would get the end of a touch that never began for it.
    cardPress_ = id;
    return;
  }
  // The value -1 means no such touch, so a platform must not use it as a touch id.
  if (id == cardPress_) {
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) cardPress_ = -1;
    return;
  }
  touch(phase, id, p);
}

void AppRun::key(eng::KeyCode key) {
  // F11 is recorded too, before it is split off, so a replay toggles fullscreen as well. It is not
  // passed on to the director.
  if (recorder_) recorder_->key(frame_, key);
  if (key == eng::KeyCode::F11) {
    platform_->toggleFullscreen();
    return;
  }
  director_->keyPressed(key);
}

// Carries out one script event. It calls touch() directly and not onTouch(), so a scripted press
// goes to the game even where the ad card is shown; this matches recordings, which leave out
// presses on the card. Every scripted touch has id 0.
void AppRun::deliver(const ScriptEvent& event) {
  switch (event.kind) {
    case ScriptEvent::Kind::TouchBegan:
      touch(TouchPhase::Began, 0, fractionToScreen(event.x, event.y, screen_));
      break;
    case ScriptEvent::Kind::TouchMoved:
      touch(TouchPhase::Moved, 0, fractionToScreen(event.x, event.y, screen_));
      break;
    case ScriptEvent::Kind::TouchEnded:
      touch(TouchPhase::Ended, 0, fractionToScreen(event.x, event.y, screen_));
      break;
    case ScriptEvent::Kind::Key:
      key(event.key);
      break;
    case ScriptEvent::Kind::Screenshot:
      screenshot(event.file, event.line);
      break;
    case ScriptEvent::Kind::Quit:
      quit_ = true;
      break;
    case ScriptEvent::Kind::Tap:
    case ScriptEvent::Kind::Drag:
      break;  // the player hands out their touches instead
  }
}

void AppRun::deliverDueInput() {
  if (player_) player_->deliver(frame_, [this](const ScriptEvent& event) { deliver(event); });
}

// --- frames --------------------------------------------------------------------------------------

bool AppRun::stepFrame() {
  // Input due at this frame comes before the frame is computed, and a quit among it ends the run
  // without computing it.
  deliverDueInput();
  if (quit_) return false;
  step();
  return true;
}

void AppRun::step() {
  // The step has the same length however long the last frame really took, so game time depends on
  // the number of frames alone.
  director_->mainLoop(kFrameSeconds);
  if (adCard_) adCard_->update(kFrameSeconds);
  ++frame_;
}

void AppRun::draw() {
  director_->drawFrame();
  if (adCard_) adCard_->draw(screen_);
}

std::optional<uint64_t> AppRun::frameSignature() {
  if (!director_ || (adCard_ && adCard_->isShown())) return std::nullopt;  // the card counts down
  if (!signature_) signature_ = std::make_unique<eng::FrameSignature>(platform_->renderer());
  // Draws the frame into the signature in place of the screen's renderer, so the value stands for
  // what the game would draw.
  director_->drawFrame(*signature_);
  return signature_->value();
}

std::optional<eng::Rect> AppRun::changedArea() {
  // The area comes from the signature that frameSignature() fills, so there is none before its
  // first call, nor while the card is counting down.
  if (!signature_ || (adCard_ && adCard_->isShown())) return std::nullopt;
  return signature_->changedArea();
}

double AppRun::quietSecondsAhead() {
  if (!director_ || (adCard_ && adCard_->isShown())) return 0;
  // The director's own estimate is cut short by the next script event. With frame_ at 100 and an
  // event due at frame 130 the limit is 30 frames, 0.5 s at 1/60 s each; an event already due
  // gives 0.
  double quiet = director_->quietSecondsAhead();
  if (player_) {
    if (std::optional<uint64_t> next = player_->nextEventFrame())
      quiet = std::min(quiet, *next > frame_ ? double(*next - frame_) * kFrameSeconds : 0.0);
  }
  return quiet;
}

void AppRun::screenshot(const std::string& file, int line) {
  // Script events are delivered before the frame's step, so the current state is drawn again, card
  // included, for the file to show it.
  draw();
  std::string error;
  // A FIFO or a socket would hold the game until something reads it: refused.
  struct stat existing {};
  // stat() follows links, so a link to a FIFO is caught too. For a file that does not exist yet
  // the call fails and the screenshot goes ahead.
  if (::stat(file.c_str(), &existing) == 0 && (S_ISFIFO(existing.st_mode) || S_ISSOCK(existing.st_mode))) {
    failed_ = true;
    fail(kExitFailed, "script line " + std::to_string(line) + ": cannot write the screenshot " + file +
                          ": it is a FIFO or a socket, not a file");
    return;
  }
  if (!platform_->saveScreenshot(file, &error)) {
    failed_ = true;
    fail(kExitFailed, "script line " + std::to_string(line) + ": cannot write the screenshot " + file + ": " + error);
  }
}

bool AppRun::writeRecording() {
  if (!recorder_) return true;
  const std::string text = recorder_->finish(frame_);
  const bool written = std::fwrite(text.data(), 1, text.size(), recordFile_.get()) == text.size();
  // fflush() pushes out what is still buffered, so a full disk may show up only here; a short
  // fwrite() fails the step even if the flush succeeds.
  if (std::fflush(recordFile_.get()) != 0 || !written) {
    fail(kExitFailed, "cannot write the recording " + *options_.recordFile + ": " + std::strerror(errno));
    return false;
  }
  return true;
}

}  // namespace

std::string defaultDataDir(const AppEnvironment& environment) {
  // XDG asks for an absolute path; anything else is ignored.
  if (!environment.xdgDataHome.empty() && environment.xdgDataHome.front() == '/')
    return environment.xdgDataHome + "/" + kDataFolderName;
  if (!environment.home.empty()) return environment.home + "/.local/share/" + kDataFolderName;
  return {};
}

std::string assetDirFor(const std::string& executableDir) {
  // A build tree has its assets beside the program; an installed game (bin/tarnwold) finds them in
  // the prefix's share/tarnwold/assets.
  std::error_code ec;
  std::filesystem::path beside = std::filesystem::path(executableDir) / "assets";
  // For an executable in /usr/bin this is /usr/share/tarnwold/assets once the ".." is folded away.
  std::filesystem::path installed =
      (std::filesystem::path(executableDir) / ".." / "share" / kDataFolderName / "assets").lexically_normal();
  if (!std::filesystem::is_directory(beside, ec) && std::filesystem::is_directory(installed, ec)) return installed.string();
  return beside.string();
}

AppEnvironment processEnvironment() {
  AppEnvironment environment;
  const char* assets = std::getenv("TARNWOLD_ASSETS");
  environment.assetDir = assets && *assets ? assets : assetDirFor(executableDir());
  if (const char* xdg = std::getenv("XDG_DATA_HOME")) environment.xdgDataHome = xdg;
  // An empty or missing HOME falls back to the user's entry in the password database; without one
  // the home stays empty.
  if (const char* home = std::getenv("HOME"); home && *home) {
    environment.home = home;
  } else if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir) {
    environment.home = user->pw_dir;
  }
  return environment;
}

int runApp(const std::vector<std::string>& args, const AppEnvironment& environment) {
  std::ostream& out = environment.out ? *environment.out : std::cout;
  std::ostream& err = environment.err ? *environment.err : std::cerr;
  OptionsParse parsed = parseAppOptions(args);
  if (!parsed.error.empty()) {
    err << kProgramName << ": " << parsed.error << "\n";
    return kExitBadUsage;
  }
  if (parsed.options.help) {
    out << helpText();
    return kExitOk;
  }
  if (parsed.options.version) {
    out << game::kGameName << " " << game::gameVersion() << "\n";
    return kExitOk;
  }
  if (parsed.options.simulateRuns) return runSimulationCommand(parsed.options, environment);
  int code = kExitOk;
  {
    // The inner scope destroys the run, and with it the platform, the open files and the lock,
    // before the code is returned.
    AppRun run(std::move(parsed.options), environment);
    code = run.run();
  }
  return code;
}

int runApp(int argc, char** argv) {
  // Past a file size limit a write fails with EFBIG and is reported, instead of killing the game.
  std::signal(SIGXFSZ, SIG_IGN);
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + std::max(argc, 1));
  return runApp(args, processEnvironment());
}

}  // namespace app
