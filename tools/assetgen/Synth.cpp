/*
 * Turns text recipes into 16-bit samples by adding up simple oscillator voices. Both entry points
 * parse lines into Voice settings, mix them through renderVoice into a buffer of doubles and
 * convert to integers last, so overlapping voices may pass full scale on the way without being
 * cut. renderSoundRecipes makes separate short sounds, each scaled to a loudness; renderScore
 * makes one loop, scaled by its peak, whose last notes ring on into its start. Noise is hashed
 * from a seed and a position, so repeated runs give the same samples.
 */
#include "Synth.h"

#include "Effects.h"
#include "Text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace assetgen {

namespace {

constexpr double kTwoPi = 6.283185307179586;

enum class Wave { Square, Saw, Triangle, Sine, Noise };

bool waveByName(const std::string& s, Wave& w) {
    static const std::map<std::string, Wave> names = {
        {"square", Wave::Square}, {"saw", Wave::Saw}, {"tri", Wave::Triangle}, {"sine", Wave::Sine}, {"noise", Wave::Noise}};
    auto it = names.find(s);
    if (it == names.end()) return false;
    w = it->second;
    return true;
}

// Settings of one tone. Recipe voices, channel instruments and drum hits all start from these
// defaults and override some of them.
struct Voice {
    Wave wave = Wave::Square;
    double f0 = 440, f1 = 440;      // pitch at start and end (Hz); noise: sample-and-hold rate
    double start = 0, duration = 0.1;
    double volume = 0.5;
    double attack = 0.004;
    double decay = 0;              // exponential decay per second (0 = none)
    double release = -1;           // linear fade at the end (seconds); -1 = whole note after attack
    double duty = 0.5;
    double vibratoRate = 0, vibratoDepth = 0; // Hz, fraction of the pitch
    bool exponentialSlide = true;
    uint32_t seed = 1;
};

// The phase counts cycles and only its fraction shapes the wave; noise goes by noiseIndex instead.
// A square with duty 0.25 stays at 1.5 for a quarter of the cycle and at -0.5 for the rest, which
// averages to zero.
double oscillator(Wave w, double phase, double duty, uint32_t noiseIndex, uint32_t seed) {
    double p = phase - std::floor(phase);
    switch (w) {
    // A pulse that swings 2 from low to high around zero: narrow pulses carry no DC offset.
    case Wave::Square: return p < duty ? 2.0 * (1.0 - duty) : -2.0 * duty;
    case Wave::Saw: return 2.0 * p - 1.0;
    // Rises from -1 to 1 at mid-cycle and falls back to -1, so it joins up with the next cycle.
    case Wave::Triangle: return p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p;
    case Wave::Sine: return std::sin(kTwoPi * p);
    case Wave::Noise: return hashUnit(seed, noiseIndex, 0x51) * 2.0 - 1.0;
    }
    return 0;
}

// Adds one voice into a buffer; when wrap is set, samples past the end continue at the start.
void renderVoice(const Voice& v, int rate, std::vector<double>& buffer, bool wrap) {
    int first = int(std::lround(v.start * rate));
    int count = int(std::lround(v.duration * rate));
    // By default the fade begins where the attack ends: 0.1 s with a 0.004 s attack fades over
    // 0.096 s. If the attack is longer than the note, the result is 0 and the fade below is
    // skipped.
    double release = v.release < 0 ? std::max(0.0, v.duration - v.attack) : v.release;
    double phase = 0;
    for (int i = 0; i < count; ++i) {
        double t = double(i) / rate;
        // Reaches exactly 1 on the last sample, so the slide ends on f1; a single sample would
        // divide by zero.
        double k = count > 1 ? double(i) / (count - 1) : 0.0;
        // The exponential slide covers equal ratios in equal times: from 400 to 100 Hz it is at
        // 200 halfway, where the linear one is at 250. A ratio needs both pitches above zero,
        // otherwise the slide is linear.
        double f = v.exponentialSlide && v.f0 > 0 && v.f1 > 0 ? v.f0 * std::pow(v.f1 / v.f0, k) : v.f0 + (v.f1 - v.f0) * k;
        if (v.vibratoDepth > 0) f *= 1.0 + v.vibratoDepth * std::sin(kTwoPi * v.vibratoRate * t);
        // Summed sample by sample, because computing it as pitch times time would make the wave
        // jump whenever the pitch changes.
        phase += f / rate;
        double env = 1.0;
        if (t < v.attack) env = t / v.attack;
        double left = v.duration - t;
        // Multiplied into the envelope, so a release that overlaps the attack still starts from
        // silence.
        if (release > 0 && left < release) env *= std::max(0.0, left / release);
        if (v.decay > 0) env *= std::exp(-v.decay * t);
        // Noise takes a new value once per whole cycle, so the pitch sets how long each value is
        // held: 5000 Hz at a rate of 22050 holds one for about 4 samples.
        uint32_t noiseIndex = uint32_t(phase);
        double s = oscillator(v.wave, phase, v.duty, noiseIndex, v.seed) * env * v.volume;
        int at = first + i;
        // The modulo needs a buffer that is not empty. Without wrap, the bounds test below drops
        // whatever falls outside.
        if (wrap) at %= int(buffer.size());
        if (at >= 0 && at < int(buffer.size())) buffer[size_t(at)] += s;
    }
}

// Voice options after the positional arguments: "vol 0.5 att 0.01 decay 8 rel 0.05 duty 0.25 vib 6 0.02 lin".
bool parseVoiceOptions(const std::vector<std::string>& w, size_t from, Voice& v) {
    for (size_t k = from; k < w.size(); ++k) {
        // Moves k onto the value it reads, so the loop's own step lands on the next option. It
        // returns false when the line ends before the value.
        auto next = [&](double& out) {
            if (k + 1 >= w.size()) return false;
            out = std::strtod(w[++k].c_str(), nullptr);
            return true;
        };
        double seed = 0;
        if (w[k] == "vol") { if (!next(v.volume)) return false; }
        else if (w[k] == "att") { if (!next(v.attack)) return false; }
        else if (w[k] == "decay") { if (!next(v.decay)) return false; }
        else if (w[k] == "rel") { if (!next(v.release)) return false; }
        else if (w[k] == "duty") { if (!next(v.duty)) return false; }
        else if (w[k] == "vib") { if (!next(v.vibratoRate) || !next(v.vibratoDepth)) return false; }
        else if (w[k] == "seed") { if (!next(seed)) return false; v.seed = uint32_t(seed); }
        else if (w[k] == "lin") v.exponentialSlide = false;
        else return false;
    }
    return true;
}

// Every effect is brought to a loudness (RMS over the whole sound): kEffectRmsDb, the fight's, moved
// by the recipe's level, so that the interface sits under the fight and the big moments over it; a
// sound whose peaks would clip stops at kMostPeak.
constexpr double kEffectRmsDb = -17.0;
constexpr double kMostPeak = 0.95;

// Takes away what is left of a DC offset (a partial period, slow noise): a smooth, inaudibly slow
// bump of the opposite sign, zero at both ends, so no step is added.
void removeDcOffset(std::vector<double>& buffer) {
    // With a single sample the window's divisor, size - 1, would be zero.
    if (buffer.size() < 2) return;
    double sum = 0, windowSum = 0;
    std::vector<double> window(buffer.size());
    for (size_t i = 0; i < buffer.size(); ++i) {
        // Half a sine period, squared on the next line: 0 at both ends and 1 in the middle.
        window[i] = std::sin(kTwoPi * 0.5 * double(i) / double(buffer.size() - 1));
        window[i] *= window[i];
        sum += buffer[i];
        windowSum += window[i];
    }
    if (windowSum <= 0) return;
    // Scaled so that the subtracted bump adds up to exactly sum. For 1000 samples averaging 0.01,
    // sum is 10 and windowSum 499.5, so the bump is about 0.02 high, twice the average.
    double offset = sum / windowSum;
    for (size_t i = 0; i < buffer.size(); ++i) buffer[i] -= offset * window[i];
}

double levelGain(const std::vector<double>& buffer, double levelDb) {
    double squares = 0, maxAbs = 0;
    for (double s : buffer) {
        squares += s * s;
        maxAbs = std::max(maxAbs, std::fabs(s));
    }
    // Silence returns before the divisions by rms and maxAbs, which would both be zero.
    if (buffer.empty() || squares <= 0) return 0;
    double rms = std::sqrt(squares / double(buffer.size()));
    double gain = std::pow(10.0, (kEffectRmsDb + levelDb) / 20.0) / rms;
    return std::min(gain, kMostPeak / maxAbs);
}

std::vector<int16_t> toPcmWithGain(const std::vector<double>& buffer, double gain) {
    std::vector<int16_t> out(buffer.size());
    // Clamping before scaling keeps the result within -32767 to 32767, so the conversion to
    // int16_t cannot overflow.
    for (size_t i = 0; i < buffer.size(); ++i) out[i] = int16_t(std::lround(std::clamp(buffer[i] * gain, -1.0, 1.0) * 32767.0));
    return out;
}

// Scales by the largest sample, whatever its sign: a maximum of 2 with peak 0.8 gives a gain of
// 0.4. A silent buffer gets gain 0 and stays silent.
std::vector<int16_t> toPcm(const std::vector<double>& buffer, double peak) {
    double maxAbs = 0;
    for (double s : buffer) maxAbs = std::max(maxAbs, std::fabs(s));
    return toPcmWithGain(buffer, maxAbs > 0 ? peak / maxAbs : 0);
}

} // namespace

bool renderSoundRecipes(const std::string& fileName, const std::string& text, std::vector<RenderedSound>& out) {
    struct Pending {
        std::string name;
        double length = 0;
        double levelDb = 0;  // against the fight's loudness
        std::vector<Voice> voices;
    };
    // The whole text is parsed before anything is rendered, so a bad line returns false with out
    // unchanged. A voice line belongs to the last sound above it.
    std::vector<Pending> sounds;
    for (const SourceLine& line : splitLines(text)) {
        const auto& w = line.words;
        if (w.empty()) continue;
        auto fail = [&](const char* what) {
            std::fprintf(stderr, "%s:%d: %s\n", fileName.c_str(), line.number, what);
            return false;
        };
        if (w[0] == "sound") {
            if (w.size() != 3 && !(w.size() == 5 && w[3] == "level")) return fail("sound NAME SECONDS [level DB]");
            Pending p;
            p.name = w[1];
            p.length = std::strtod(w[2].c_str(), nullptr);
            if (w.size() == 5) p.levelDb = std::strtod(w[4].c_str(), nullptr);
            if (p.levelDb > 6 || p.levelDb < -12) return fail("a sound's level is from -12 to +6 dB");
            if (p.length <= 0 || p.length > 3) return fail("sound length must be within 0 and 3 seconds");
            sounds.push_back(p);
        } else if (w[0] == "voice") {
            if (sounds.empty()) return fail("voice before sound");
            if (w.size() < 6) return fail("voice WAVE F0 F1 START DURATION [options]");
            Voice v;
            if (!waveByName(w[1], v.wave)) return fail("unknown waveform");
            v.f0 = std::strtod(w[2].c_str(), nullptr);
            v.f1 = std::strtod(w[3].c_str(), nullptr);
            v.start = std::strtod(w[4].c_str(), nullptr);
            v.duration = std::strtod(w[5].c_str(), nullptr);
            // The voice's position, from 1, is its default seed, so two noise voices in one sound
            // differ. It is set before the options are parsed, so that "seed" can replace it.
            v.seed = uint32_t(sounds.back().voices.size() + 1);
            if (!parseVoiceOptions(w, 6, v)) return fail("bad voice option");
            sounds.back().voices.push_back(v);
        } else {
            return fail("unknown command");
        }
    }
    for (const Pending& p : sounds) {
        RenderedSound r;
        r.name = p.name;
        r.sampleRate = 22050;
        // The sound's own length fixes the buffer, and a voice that runs longer is cut off there.
        std::vector<double> buffer(size_t(std::lround(p.length * r.sampleRate)), 0.0);
        for (const Voice& v : p.voices) renderVoice(v, r.sampleRate, buffer, false);
        // A 3 ms fade at both ends keeps every sound free of clicks.
        size_t fade = std::min(buffer.size() / 2, size_t(r.sampleRate * 3 / 1000));
        // i counts back from the end: at 22050 Hz the fade is 66 samples, so the last sample
        // becomes 0 and the one before it keeps 1/66.
        for (size_t i = 0; i < fade; ++i) {
            buffer[buffer.size() - 1 - i] *= double(i) / fade;
        }
        // Both this and the fade change the samples, so the gain is measured after them.
        removeDcOffset(buffer);
        r.samples = toPcmWithGain(buffer, levelGain(buffer, p.levelDb));
        out.push_back(std::move(r));
    }
    return true;
}

namespace {

// "C4", "F#3", "Bb5" -> frequency; "-" is a rest.
bool noteFrequency(const std::string& s, double& f) {
    // Semitones above the C of the same octave.
    static const std::map<char, int> base = {{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5}, {'G', 7}, {'A', 9}, {'B', 11}};
    if (s.size() < 2) return false;
    auto it = base.find(s[0]);
    if (it == base.end()) return false;
    int semis = it->second;
    size_t i = 1;
    if (s[i] == '#') { ++semis; ++i; }
    else if (s[i] == 'b') { --semis; ++i; }
    // Also catches a note such as "C#" that ends before its octave.
    if (i >= s.size() || s[i] < '0' || s[i] > '9') return false;
    int octave = s[i] - '0';
    // MIDI numbering, where C4 is 60 and A4 is 69, tuned to 440 Hz. Bb5 gives 6 * 12 + 10 = 82,
    // about 932 Hz. A flat may go below the octave: Cb4 gives 59, the same as B3.
    int midi = (octave + 1) * 12 + semis;
    f = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
    return true;
}

} // namespace

bool renderScore(const std::string& fileName, const std::string& text, RenderedSound& out) {
    double tempo = 120;
    int bars = 0, sixteenthsPerBar = 16;
    struct Channel {
        Voice instrument;
        bool drums = false;
        double gate = 0.9; // fraction of the note's length that sounds before its release
        std::vector<std::pair<std::string, int>> notes;
    };
    std::map<std::string, Channel> channels;
    // Keeps the order in which channels were declared, since the map sorts them by name.
    std::vector<std::string> order;
    for (const SourceLine& line : splitLines(text)) {
        const auto& w = line.words;
        if (w.empty()) continue;
        auto fail = [&](const std::string& what) {
            std::fprintf(stderr, "%s:%d: %s\n", fileName.c_str(), line.number, what.c_str());
            return false;
        };
        if (w[0] == "tempo" && w.size() == 2) tempo = std::strtod(w[1].c_str(), nullptr);
        else if (w[0] == "bars" && w.size() == 2) bars = std::atoi(w[1].c_str());
        else if (w[0] == "channel" && w.size() >= 3) {
            Channel c;
            if (w[2] == "drums") c.drums = true;
            else if (!waveByName(w[2], c.instrument.wave)) return fail("unknown waveform");
            size_t k = 3;
            std::vector<std::string> opts(w.begin(), w.end());
            // "gate G" is a channel option; the rest are voice options.
            for (size_t j = 3; j + 1 < opts.size(); ++j)
                if (opts[j] == "gate") {
                    c.gate = std::strtod(opts[j + 1].c_str(), nullptr);
                    // Taken out together with its value, because parseVoiceOptions rejects words
                    // it does not know.
                    opts.erase(opts.begin() + long(j), opts.begin() + long(j) + 2);
                    break;
                }
            if (!parseVoiceOptions(opts, k, c.instrument)) return fail("bad channel option");
            channels[w[1]] = c;
            order.push_back(w[1]);
        } else if (w[0] == "play" && w.size() >= 2) {
            auto it = channels.find(w[1]);
            if (it == channels.end()) return fail("play: unknown channel " + w[1]);
            for (size_t k = 2; k < w.size(); ++k) {
                // Bar lines are only for the reader; their position is not checked.
                if (w[k] == "|") continue;
                size_t colon = w[k].find(':');
                if (colon == std::string::npos) return fail("note needs :LENGTH (" + w[k] + ")");
                // Lengths are in sixteenths: "C4:4" is the note C4 for a quarter note. Text that
                // is not a number gives 0 and is rejected below. Note names are not checked until
                // rendering.
                int len = std::atoi(w[k].c_str() + colon + 1);
                if (len <= 0) return fail("bad note length " + w[k]);
                it->second.notes.emplace_back(w[k].substr(0, colon), len);
            }
        } else return fail("unknown command");
    }
    if (bars <= 0 || channels.empty()) {
        std::fprintf(stderr, "%s: the score needs bars and channels\n", fileName.c_str());
        return false;
    }
    out.sampleRate = 44100;
    double sixteenth = 60.0 / tempo / 4.0;
    // Whole bars only, rounded to whole samples per sixteenth so every channel lands exactly on the loop point.
    int samplesPerSixteenth = int(std::lround(sixteenth * out.sampleRate));
    size_t total = size_t(samplesPerSixteenth) * size_t(bars * sixteenthsPerBar);
    std::vector<double> buffer(total, 0.0);
    for (const std::string& name : order) {
        const Channel& c = channels[name];
        int at = 0;
        for (const auto& [note, len] : c.notes) {
            // Computed from the whole count of sixteenths, not by adding up lengths, so rounding
            // errors do not build up along the channel.
            double start = double(at) * samplesPerSixteenth / out.sampleRate;
            double length = double(len) * samplesPerSixteenth / out.sampleRate;
            // Advanced before the rest test, so a rest still takes up its time.
            at += len;
            if (note == "-") continue;
            // A drum hit takes only the volume from the channel's instrument. Its written length
            // moves the next hit along but does not change how long the drum sounds.
            if (c.drums) {
                Voice v;
                v.start = start;
                v.volume = c.instrument.volume;
                // at already points past this hit, so a first hit of length 2 gets seed 69. Hits
                // at different places in a channel get different noise, yet the same on each run.
                v.seed = uint32_t(at * 31 + 7);
                if (note == "k") { // kick: a fast falling sine thump
                    v.wave = Wave::Sine; v.f0 = 150; v.f1 = 40; v.duration = 0.16; v.decay = 14; v.attack = 0.001;
                } else if (note == "s") { // snare: noise burst over a short tone
                    v.wave = Wave::Noise; v.f0 = 9000; v.f1 = 5000; v.duration = 0.14; v.decay = 22; v.attack = 0.001;
                    v.volume *= 0.55;
                } else if (note == "h") { // closed hat
                    v.wave = Wave::Noise; v.f0 = 20000; v.f1 = 20000; v.duration = 0.04; v.decay = 60; v.attack = 0.001;
                    v.volume *= 0.3;
                } else {
                    std::fprintf(stderr, "%s: unknown drum %s\n", fileName.c_str(), note.c_str());
                    return false;
                }
                renderVoice(v, out.sampleRate, buffer, true);
                continue;
            }
            Voice v = c.instrument;
            if (!noteFrequency(note, v.f0)) {
                std::fprintf(stderr, "%s: bad note %s in channel %s\n", fileName.c_str(), note.c_str(), name.c_str());
                return false;
            }
            // Holds the pitch steady; otherwise the note would slide towards the instrument's
            // default f1 of 440 Hz.
            v.f1 = v.f0;
            v.start = start;
            // A note of 0.5 s with gate 0.9 sounds for 0.48 s, the last 0.06 s of it fading. On
            // very short notes the fade is limited to half the duration. This release replaces one
            // given in the channel's options.
            v.duration = length * c.gate + 0.03;
            v.release = std::min(0.06, v.duration * 0.5);
            renderVoice(v, out.sampleRate, buffer, true);
        }
        // Each channel has to fill the score exactly, 64 sixteenths for four bars, so silence at
        // the end must be written as rests.
        if (at != bars * sixteenthsPerBar) {
            std::fprintf(stderr, "%s: channel %s lasts %d sixteenths, the score %d\n", fileName.c_str(), name.c_str(), at,
                         bars * sixteenthsPerBar);
            return false;
        }
    }
    // Scaled by peak and without an end fade, which would leave a dip where the loop joins.
    out.samples = toPcm(buffer, 0.8);
    return true;
}

} // namespace assetgen
