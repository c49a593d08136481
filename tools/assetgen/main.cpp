// assetgen: turns the text sources under assets/ into the PNG, WAV and MP3 files the game loads.
//
//   assetgen [--sources DIR] --out DIR [--contact-sheet FILE.png] [--font FILE.ttf] [--lame PROGRAM]
//
// The output is byte-identical from run to run: no clocks, no library random sources, no metadata.

#include "ContactSheet.h"
#include "Files.h"
#include "ImageProgram.h"
#include "Synth.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

// POSIX leaves this declaration to the program; runProgram passes it on so the child inherits the
// environment.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// The defaults are compile-time macros, so a plain run needs only --out.
struct Options {
    std::string sources = ASSETGEN_SOURCE_DIR;
    std::string out;
    std::string contactSheet;
    std::string font = ASSETGEN_FONT;
    std::string lame = ASSETGEN_LAME;
};

bool parseArguments(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the argument after the flag and advances the loop's i past it. A flag in last
        // place has no value, so it ends in the usage message like an unknown one.
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        bool ok = (a == "--sources" && value(o.sources)) || (a == "--out" && value(o.out)) ||
                  (a == "--contact-sheet" && value(o.contactSheet)) || (a == "--font" && value(o.font)) ||
                  (a == "--lame" && value(o.lame));
        if (!ok) {
            std::fprintf(stderr, "usage: assetgen [--sources DIR] --out DIR [--contact-sheet FILE] [--font FILE] [--lame PROGRAM]\n");
            return false;
        }
    }
    if (o.out.empty()) {
        std::fprintf(stderr, "assetgen: --out is required\n");
        return false;
    }
    return true;
}

// Through ec, a directory that cannot be opened gives an empty list instead of an exception.
std::vector<std::string> sourcesIn(const std::string& dir) {
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".txt") files.push_back(entry.path().string());
    // Directory iteration has no specified order; sorting keeps the order of the results, and so
    // the output, the same from run to run.
    std::sort(files.begin(), files.end());
    return files;
}

// Runs a program with fixed arguments and no shell; true when it exits with status 0.
bool runProgram(const std::vector<std::string>& args) {
    // The pointers refer to the strings in args, which must outlive the call. The list ends in a
    // null pointer, as posix_spawn requires.
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so argv[0] must be a path to the program. It returns an
    // error number, not -1.
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "assetgen: cannot start %s\n", argv[0]);
        return false;
    }
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) return false;
    // A child killed by a signal has no exit status, so WIFEXITED is tested first and such a run
    // counts as failed.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Works in two passes: collectShared sees every source before the first run, so what it gathers
// does not depend on file order.
bool makeImages(const Options& o, std::vector<assetgen::Picture>& pictures) {
    assetgen::ImageProgram program;
    std::vector<std::pair<std::string, std::string>> sources;
    for (const std::string& path : sourcesIn(o.sources + "/images")) {
        std::string text;
        if (!assetgen::readText(path, text)) return false;
        sources.emplace_back(path, text);
        if (!program.collectShared(path, text)) return false;
    }
    for (const auto& [path, text] : sources)
        if (!program.run(path, text, pictures)) return false;
    // Names become output paths, so a duplicate would have two writes, perhaps on different
    // threads, hit one file.
    std::set<std::string> seen;
    for (const auto& p : pictures)
        if (!seen.insert(p.name).second) {
            std::fprintf(stderr, "assetgen: image %s is made twice\n", p.name.c_str());
            return false;
        }
    // PNG compression dominates; spread it over a few threads (each file is independent).
    std::vector<int> results(pictures.size(), 0);
    // hardware_concurrency may return 0, hence the lower bound of 1.
    unsigned workers = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < workers; ++t)
        threads.emplace_back([&, t]() {
            // Each thread strides through the list: with 4 workers, thread 1 writes pictures 1, 5
            // and 9. No index is shared, so no lock is needed.
            for (size_t i = t; i < pictures.size(); i += workers)
                results[i] = assetgen::writePng(o.out + "/" + pictures[i].name, pictures[i].art.upscaled(pictures[i].scale)) ? 1 : 0;
        });
    for (auto& th : threads) th.join();
    return std::all_of(results.begin(), results.end(), [](int r) { return r == 1; });
}

// Renders every recipe before writing, so a bad one stops the step with no WAV written.
bool makeSounds(const Options& o) {
    std::vector<assetgen::RenderedSound> sounds;
    for (const std::string& path : sourcesIn(o.sources + "/sounds")) {
        std::string text;
        if (!assetgen::readText(path, text) || !assetgen::renderSoundRecipes(path, text, sounds)) return false;
    }
    for (const auto& s : sounds)
        if (!assetgen::writeWav(o.out + "/" + s.name, s.samples, s.sampleRate)) return false;
    return true;
}

bool makeMusic(const Options& o) {
    std::string text;
    std::string score = o.sources + "/music/score.txt";
    if (!assetgen::readText(score, text)) return false;
    assetgen::RenderedSound music;
    if (!assetgen::renderScore(score, text, music)) return false;
    std::string wav = o.out + "/.Music.render.wav";
    if (!assetgen::writeWav(wav, music.samples, music.sampleRate)) return false;
    bool ok = runProgram({o.lame, "--quiet", "--noreplaygain", "-b", "128", "-q", "2", wav, o.out + "/Music.mp3"});
    // The WAV is only the encoder's input and is removed whether or not encoding worked.
    std::remove(wav.c_str());
    if (!ok) std::fprintf(stderr, "assetgen: %s failed to encode the music\n", o.lame.c_str());
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    // Exit status 2 means bad arguments; 1 means a failed step.
    if (!parseArguments(argc, argv, o)) return 2;
    if (!assetgen::makeDirectories(o.out + "/fonts")) return 1;
    std::vector<assetgen::Picture> pictures;
    // Written by the music thread, so it may be read only after the join.
    bool musicOk = true;
    // The music is the slowest step (lame); it runs beside the images.
    std::thread music([&]() { musicOk = makeMusic(o); });
    bool ok = makeImages(o, pictures) && makeSounds(o);
    // Reached even when images or sounds fail: destroying a joinable std::thread ends the program,
    // so don't return between its start and here.
    music.join();
    ok = ok && musicOk && assetgen::copyFile(o.font, o.out + "/fonts/pixel.ttf");
    if (ok && !o.contactSheet.empty()) ok = assetgen::writePng(o.contactSheet, assetgen::makeContactSheet(pictures));
    if (!ok) return 1;
    std::printf("assetgen: %zu images, sounds, music and font written to %s\n", pictures.size(), o.out.c_str());
    return 0;
}
