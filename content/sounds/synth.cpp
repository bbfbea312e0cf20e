/*
 * Turns recipes into samples, and samples into WAV bytes and back. Render checks a recipe, lets
 * AddLayer mix each layer into one buffer of doubles and scales the result to the wanted peak;
 * ToPcm then rounds it to 16 bits for WriteWav. Inside AddLayer each sample passes through
 * oscillator, filter, saturation and envelope in that order, with a new noise generator and filter
 * per layer, so layers only meet in the sum. ParseWav works on bytes in memory and ReadWav loads
 * them from a file. Failures return false and fill the error string if there is one.
 */
#include "content/sounds/synth.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "platform/platform.h"

namespace sounds {

namespace {

constexpr double kTwoPi = 6.283185307179586;
// A loop's whole-length layers run on this long past the period and are
// faded across the seam.
constexpr double kLoopSeam = 0.08;
// A held layer that stops before the sound does is faded out this fast
// instead of clicking.
constexpr double kTailFade = 0.004;

// xorshift32: the same noise on every machine and every build.
struct Noise {
    uint32_t s;
    // A state of zero would stay zero for ever under the shifts below, so a zero seed is replaced
    // by a fixed non-zero one.
    explicit Noise(uint32_t seed) : s(seed ? seed : 0x9E3779B9u) {}
    float Next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        // Maps the 32-bit state to the range -1 to 1; 0x80000000 gives 0.
        return float(double(s) / 2147483648.0 - 1.0);
    }
};

// Zero-delay-feedback state-variable filter: stable at any cut-off.
struct Svf {
    // The two integrator states carry over from sample to sample, so Step must be called once per
    // sample, in order, on a filter of its own for each layer.
    double ic1 = 0, ic2 = 0;
    double Step(double x, double cutoff, double q, Filter kind) {
        // The tangent blows up at half the sample rate, so the cut-off is held to at most 0.45 of
        // the rate: anything above 19845 Hz acts as 19845 Hz.
        const double g = std::tan(3.141592653589793 * std::clamp(cutoff, 10.0, 0.45 * kRate) / kRate);
        // The floor keeps a q of zero or less from dividing by zero or giving negative damping.
        const double k = 1 / std::max(q, 0.05);
        const double a1 = 1 / (1 + g * (g + k)), a2 = g * a1, a3 = g * a2;
        const double v3 = x - ic2;
        const double v1 = a1 * ic1 + a2 * v3;
        const double v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        switch (kind) {
        case Filter::LowPass: return v2;
        case Filter::BandPass: return v1;
        case Filter::HighPass: return x - k * v1 - v2;
        case Filter::None: break;
        }
        return x;
    }
};

// Equal steps of t give equal ratios: from 800 to 200, halfway is 400. A ratio needs two positive
// ends, so with a zero at either end the sweep is linear, and 0 to 400 is at 200 halfway.
double Sweep(double from, double to, double t) {
    if (from <= 0 || to <= 0) return from + (to - from) * t;
    return from * std::pow(to / from, t);
}

double Oscillator(Wave w, double phase, float held) {
    const double frac = phase - std::floor(phase);
    switch (w) {
    case Wave::Sine: return std::sin(kTwoPi * frac);
    case Wave::Square: return frac < 0.5 ? 1.0 : -1.0;
    case Wave::Saw: return 2 * frac - 1;
    case Wave::Triangle: return 4 * std::fabs(frac - 0.5) - 1;
    case Wave::Noise: return held;
    }
    return 0;
}

bool Finite(float v) { return std::isfinite(v); }

// The finite test has to come first, because a NaN compares false and would slip through the range
// tests below.
bool CheckLayer(const Layer &l, std::string &why) {
    for (float v : {l.start, l.length, l.f0, l.f1, l.gain, l.attack, l.fall, l.c0, l.c1, l.q, l.wobbleHz, l.wobble,
                    l.pulseHz, l.drive})
        if (!Finite(v)) return why = "a value is not a finite number", false;
    if (l.start < 0 || l.length < 0 || l.attack < 0 || l.fall < 0 || l.drive < 0 || l.pulseHz < 0)
        return why = "a time, fall, pulse or drive is negative", false;
    // The limit works out at the full sample rate, not half of it, because noise may draw one new
    // value per sample.
    if (l.f0 < 0 || l.f1 < 0 || l.f0 > 0.5f * kRate * 2 || l.f1 > 0.5f * kRate * 2)
        return why = "a frequency is outside 0 to " + std::to_string(kRate) + " Hz", false;
    if (l.filter != Filter::None && (l.c0 <= 0 || l.c1 <= 0)) return why = "a filter has no cut-off", false;
    return true;
}

// Adds one layer into out, wrapping round the period for a loop.
void AddLayer(const SoundRecipe &recipe, const Layer &l, uint32_t seed, std::vector<double> &out) {
    const size_t period = out.size();
    const size_t first = size_t(std::llround(double(l.start) * kRate));
    // A layer without a length fills what is left of a one-shot sound. In a loop it lasts one
    // period plus the seam: for 1 s that is 44100 + 3528 = 47628 samples.
    const bool whole = l.length <= 0;
    size_t count;
    if (!whole) count = size_t(std::llround(double(l.length) * kRate));
    else if (recipe.loop) count = period + size_t(std::llround(kLoopSeam * kRate));
    else count = first < period ? period - first : 0;
    if (count == 0 || (!recipe.loop && first >= period)) return;

    const size_t seam = size_t(std::llround(kLoopSeam * kRate));
    // Capped at the layer's length so that count - attack below cannot wrap round; when the two
    // are equal the fall branch is never reached.
    const size_t attack = std::min(count, size_t(std::llround(double(l.attack) * kRate)));
    const size_t tail = size_t(std::llround(kTailFade * kRate));
    Noise noise(seed);
    Svf filter;
    double phase = 0;
    float held = noise.Next();
    for (size_t i = 0; i < count; ++i) {
        const size_t at = first + i;
        if (!recipe.loop && at >= period) break;
        const double t = double(i) / double(count);
        const double seconds = double(i) / kRate;
        double f = Sweep(l.f0, l.f1, t);
        if (l.wobble != 0) f *= 1 + double(l.wobble) * std::sin(kTwoPi * l.wobbleHz * seconds);
        // Noise takes a new value each time the phase passes a whole number, so at 11025 draws a
        // second each value lasts four samples.
        const double before = std::floor(phase);
        phase += f / kRate;
        if (l.wave == Wave::Noise && std::floor(phase) != before) held = noise.Next();
        double v = Oscillator(l.wave, phase, held);
        if (l.filter != Filter::None) v = filter.Step(v, Sweep(l.c0, l.c1, t), l.q, l.filter);
        if (l.drive > 0) {
            // Dividing by tanh(k) keeps full scale at full scale: a drive of 0.6 gives k = 5.8,
            // lifting quiet parts while an input of 1 still gives 1.
            const double k = 1 + 8.0 * l.drive;
            v = std::tanh(v * k) / std::tanh(k);
        }
        double env;
        // With no attack the first sample is already at full level. After the attack, t restarts
        // at 0 for the fall, so a fall of 2 is at a quarter of the level halfway through what
        // remains.
        if (i < attack) env = double(i) / double(attack);
        else if (l.fall == 0) env = 1;
        else env = std::pow(1 - double(i - attack) / double(count - attack), double(l.fall));
        // Only held layers with a length need this, as a falling one fades by itself. It covers
        // the last 176 samples and ends at 1/176 of the level.
        if (l.fall == 0 && !whole && i + tail > count) env *= double(count - i) / double(tail);
        // The two ramps land on the same samples and add up to 1: sample i of the period gets i /
        // 3528 of the start and 1 - i / 3528 of the tail.
        if (recipe.loop && whole) {
            // Faded in over the seam at the start and out over the seam past the period.
            if (i < seam) env *= double(i) / double(seam);
            else if (i >= period) env *= 1 - double(i - period) / double(seam);
        }
        if (l.pulseHz > 0) {
            // The gate is open for the positive half of the sine and shut for the other. Tripling
            // and capping steepens the edges without a click; at 6 Hz it is open for 1/12 s and
            // shut for 1/12 s.
            const double g = std::sin(kTwoPi * l.pulseHz * seconds);
            env *= g > 0 ? std::min(1.0, 3 * g) : 0.0;
        }
        // For a loop the modulo folds what runs past the end back onto the start; a one-shot has
        // already left the loop by then.
        out[at % period] += double(l.gain) * env * v;
    }
}

}  // namespace

bool Render(const SoundRecipe &recipe, std::vector<float> &out, std::string *error) {
    out.clear();
    auto fail = [&](const std::string &why) {
        if (error) *error = recipe.file + ": " + why;
        return false;
    };
    if (!Finite(recipe.length) || recipe.length <= 0 || recipe.length > 10) return fail("length must be above 0 and at most 10 s");
    if (!Finite(recipe.peak) || recipe.peak <= 0 || recipe.peak > 1) return fail("peak must be above 0 and at most 1");
    if (recipe.layers.empty()) return fail("no layers");
    std::vector<double> mix(size_t(std::llround(double(recipe.length) * kRate)), 0.0);
    // The least is about 7056 samples, 0.16 s, which keeps the fade at the start clear of the end
    // of the period.
    if (recipe.loop && mix.size() < size_t(2 * kLoopSeam * kRate)) return fail("a loop must be longer than its seam");
    for (size_t i = 0; i < recipe.layers.size(); ++i) {
        std::string why;
        if (!CheckLayer(recipe.layers[i], why)) return fail("layer " + std::to_string(i + 1) + ": " + why);
        // Unsigned arithmetic wraps harmlessly here. The layer's index is mixed in so that noise
        // layers of one sound do not all draw the same values.
        AddLayer(recipe, recipe.layers[i], recipe.seed * 2654435761u + uint32_t(i) * 40503u + 1u, mix);
    }
    double peak = 0;
    for (double v : mix) peak = std::max(peak, std::fabs(v));
    // Guards the division below, which would blow up near-silence into noise or divide by zero.
    if (!(peak > 1e-6)) return fail("it is silent");
    const double scale = recipe.peak / peak;
    out.resize(mix.size());
    for (size_t i = 0; i < mix.size(); ++i) out[i] = float(mix[i] * scale);
    return true;
}

std::vector<int16_t> ToPcm(const std::vector<float> &samples) {
    std::vector<int16_t> pcm(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        // Scaling by 32767 keeps both ends in range, so -32768 is never produced: a peak of 0.8
        // comes out as 26214.
        const double v = std::nearbyint(std::clamp(double(samples[i]), -1.0, 1.0) * 32767.0);
        pcm[i] = int16_t(v);
    }
    return pcm;
}

namespace {

void Put32(std::string &s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xFF);
}
void Put16(std::string &s, uint16_t v) {
    s += char(v & 0xFF);
    s += char(v >> 8);
}
uint32_t Get32(const std::string &s, size_t at) {
    uint32_t v = 0;
    // The cast stops a char of 0x80 or more from being sign-extended over the bytes already
    // gathered.
    for (int i = 3; i >= 0; --i) v = (v << 8) | uint8_t(s[at + size_t(i)]);
    return v;
}
uint16_t Get16(const std::string &s, size_t at) { return uint16_t(uint8_t(s[at]) | (uint8_t(s[at + 1]) << 8)); }

}  // namespace

bool WriteWav(const std::string &path, const Wav &wav, std::string *error) {
    const uint32_t data = uint32_t(wav.samples.size() * 2);
    std::string s;
    s += "RIFF";
    // The RIFF size leaves out its own first 8 bytes, so the 44-byte header counts as 36.
    Put32(s, 36 + data);
    s += "WAVEfmt ";
    Put32(s, 16);
    Put16(s, 1);  // PCM
    Put16(s, uint16_t(wav.channels));
    Put32(s, uint32_t(wav.rate));
    Put32(s, uint32_t(wav.rate * wav.channels * 2));
    Put16(s, uint16_t(wav.channels * 2));
    Put16(s, 16);
    s += "data";
    Put32(s, data);
    for (int16_t v : wav.samples) Put16(s, uint16_t(v));
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(s.data(), std::streamsize(s.size()));
    // A file that failed to open also ends up here, since the stream keeps its failed state
    // through the write.
    if (!f.flush()) {
        if (error) *error = "cannot write '" + path + "'";
        return false;
    }
    return true;
}

// Walks the chunks until the data, skipping those it does not know. When it fails, out may already
// hold the format, so callers should use it only after true.
bool ParseWav(const std::string &s, Wav &out, std::string *error) {
    auto fail = [&](const char *why) {
        if (error) *error = why;
        return false;
    };
    if (s.size() < 12 || s.compare(0, 4, "RIFF") != 0 || s.compare(8, 4, "WAVE") != 0) return fail("not a RIFF WAVE file");
    bool haveFormat = false;
    size_t at = 12;
    while (at + 8 <= s.size()) {
        const std::string id = s.substr(at, 4);
        const uint32_t size = Get32(s, at + 4);
        const size_t body = at + 8;
        // The loop condition guarantees that body is within the file, so the subtraction cannot
        // wrap, whereas body + size might on a 32-bit size_t.
        if (size > s.size() - body) return fail("a chunk runs past the end of the file");
        if (id == "fmt ") {
            if (size < 16) return fail("the format chunk is too short");
            if (Get16(s, body) != 1 || Get16(s, body + 14) != 16) return fail("not 16-bit PCM");
            out.channels = Get16(s, body + 2);
            out.rate = int(Get32(s, body + 4));
            if (out.channels < 1 || out.channels > 2) return fail("not mono or stereo");
            if (out.rate < 1000 || out.rate > 192000) return fail("the sample rate is out of range");
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) return fail("the data comes before the format");
            out.samples.resize(size / 2);
            for (size_t i = 0; i < out.samples.size(); ++i) out.samples[i] = int16_t(Get16(s, body + 2 * i));
            return true;
        }
        // Chunks are padded to an even length that their size does not count: a chunk of 5 bytes
        // is followed by one spare byte.
        at = body + size + (size & 1);
    }
    return fail("no data chunk");
}

bool ReadWav(const std::string &path, Wav &out, std::string *error) {
    std::string bytes;
    if (!platform::ReadFile(path, bytes, kMaxRecordingBytes, error)) return false;
    if (!ParseWav(bytes, out, error)) {
        if (error) *error = path + ": " + *error;
        return false;
    }
    return true;
}

}  // namespace sounds
