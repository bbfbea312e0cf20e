// The sound generator: every effect of the game is synthesised from a few
// layers (an oscillator or noise, an envelope, a pitch sweep, a filter) and
// written as 16-bit mono WAV. Everything is deterministic: noise comes from
// each sound's own seed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sounds {

constexpr int kRate = 44100;

enum class Wave : uint8_t { Sine, Square, Saw, Triangle, Noise };
enum class Filter : uint8_t { None, LowPass, HighPass, BandPass };

// One voice. Frequencies and cut-offs sweep exponentially from their first to
// their second value over the layer's length. For noise the frequency is the
// rate at which new random values are drawn: low rates crunch, high ones hiss.
struct Layer {
    Wave wave = Wave::Sine;
    float start = 0, length = 0;  // seconds; length 0 runs to the end of the sound
    float f0 = 440, f1 = 440;
    float gain = 1;
    float attack = 0.002f;  // seconds
    float fall = 1;         // after the attack the level is (1 - t)^fall; 0 holds it
    Filter filter = Filter::None;
    float c0 = 0, c1 = 0;  // cut-off, Hz
    float q = 0.7f;
    float wobbleHz = 0, wobble = 0;  // vibrato: frequency times 1 + wobble * sin
    float pulseHz = 0;               // chopped on and off at this rate
    float drive = 0;                 // tanh saturation, 0 for none

    // Chained setters, so that a table row reads as one line per layer.
    Layer &At(float s) { return start = s, *this; }
    Layer &Len(float s) { return length = s, *this; }
    Layer &Gain(float g) { return gain = g, *this; }
    Layer &Attack(float s) { return attack = s, *this; }
    Layer &Fall(float f) { return fall = f, *this; }
    Layer &Hold() { return fall = 0, *this; }
    Layer &Low(float from, float to) { return Cut(Filter::LowPass, from, to); }
    Layer &High(float from, float to) { return Cut(Filter::HighPass, from, to); }
    Layer &Band(float from, float to, float resonance) { return q = resonance, Cut(Filter::BandPass, from, to); }
    Layer &Q(float resonance) { return q = resonance, *this; }
    Layer &Wobble(float hz, float depth) { return wobbleHz = hz, wobble = depth, *this; }
    Layer &Pulse(float hz) { return pulseHz = hz, *this; }
    Layer &Drive(float d) { return drive = d, *this; }
    Layer &Cut(Filter f, float from, float to) { return filter = f, c0 = from, c1 = to, *this; }
};

inline Layer Tone(Wave wave, float from, float to) {
    Layer l;
    l.wave = wave;
    l.f0 = from;
    l.f1 = to;
    return l;
}

struct SoundRecipe {
    std::string file;  // game path, "Sounds/..."
    uint32_t seed = 1;
    float length = 0.1f;  // seconds; a loop's period
    bool loop = false;    // its end runs on seamlessly into its start
    float peak = 0.8f;    // the loudest sample as a fraction of full scale
    std::vector<Layer> layers;
};

// Every sound the game plays, one row each.
const std::vector<SoundRecipe> &Catalogue();

// Samples in [-1, 1], normalised to the recipe's peak. False with a reason for
// a recipe that cannot be rendered (no length, silence, a bad layer).
bool Render(const SoundRecipe &recipe, std::vector<float> &out, std::string *error);
std::vector<int16_t> ToPcm(const std::vector<float> &samples);  // nearest, halves to even

// 16-bit PCM WAV. Reading accepts mono or stereo 16-bit PCM and refuses
// anything else with a reason.
struct Wav {
    int rate = kRate, channels = 1;
    std::vector<int16_t> samples;  // interleaved
};
bool WriteWav(const std::string &path, const Wav &wav, std::string *error);
// A recording read whole: an hour of the game's stereo sound is some 640 MB.
constexpr size_t kMaxRecordingBytes = size_t{1} << 30;
bool ReadWav(const std::string &path, Wav &out, std::string *error);
bool ParseWav(const std::string &bytes, Wav &out, std::string *error);

}  // namespace sounds
