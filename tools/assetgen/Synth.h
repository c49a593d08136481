#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

struct RenderedSound {
    std::string name;
    int sampleRate = 22050;
    std::vector<int16_t> samples;
};

// Sound recipes (assets/sounds): each sound is a sum of voices with a waveform, a pitch slide
// and an envelope, free of DC offset and brought to one shared loudness (RMS).
bool renderSoundRecipes(const std::string& fileName, const std::string& text, std::vector<RenderedSound>& out);

// The music score (assets/music): channels of notes in sixteenths, rendered as an exact number
// of bars; note tails that ring past the end are wrapped onto the start so the loop is seamless.
bool renderScore(const std::string& fileName, const std::string& text, RenderedSound& out);

} // namespace assetgen
