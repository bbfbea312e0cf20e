// starvane-soundview: draws a recording of the game's sound as a picture to
// look at, each channel's waveform (full-scale samples red) over a spectrogram.
//
//   starvane-soundview IN.wav OUT.png
//   starvane-soundview --raw RATE CHANNELS IN.raw OUT.png   signed 16-bit little-endian, as SDL's disk driver writes
//   starvane-soundview --help                               the usage
#include <cstdio>
#include <cstdlib>
#include <string>

#include "content/sounds/synth.h"
#include "content/sounds/view.h"
#include "platform/platform.h"

namespace {

const char kUsage[] =
    "usage: starvane-soundview IN.wav OUT.png | --raw RATE CHANNELS IN.raw OUT.png\n"
    "  IN.wav OUT.png     draw a WAV file's waveforms over its spectrogram\n"
    "  --raw RATE CHANNELS IN.raw OUT.png\n"
    "                     the same for signed 16-bit little-endian samples (SDL's disk\n"
    "                     audio driver), RATE 1000-192000, CHANNELS 1 or 2\n"
    "  --help             show this and exit\n";

// Returns 2 so that main can return the call itself; a failed read or write gives 1 instead.
int Usage(const std::string &error) {
    std::fprintf(stderr, "starvane-soundview: error: %s\n%s", error.c_str(), kUsage);
    return 2;
}

// Fills only the samples: raw data has no header, so main sets rate and channels from the
// arguments first. On failure the message comes from ReadFile.
bool ReadRaw(const std::string &path, sounds::Wav &wav, std::string &error) {
    std::string bytes;
    if (!platform::ReadFile(path, bytes, sounds::kMaxRecordingBytes, &error)) return false;
    // The division drops an odd last byte, so 5 bytes give 2 samples and index 2 * i + 1 stays in
    // range.
    wav.samples.resize(bytes.size() / 2);
    // Without the uint8_t casts, a low byte of 0x80 or more could sign-extend and overwrite the
    // high one. Bytes 34 FF (hex) make 0xFF34, which is -204.
    for (size_t i = 0; i < wav.samples.size(); ++i)
        wav.samples[i] = int16_t(uint8_t(bytes[2 * i]) | (uint8_t(bytes[2 * i + 1]) << 8));
    return true;
}

// Leaves out unchanged unless the whole text is a decimal number within lo to hi, both included.
bool Whole(const char *text, int lo, int hi, int &out) {
    char *end = nullptr;
    const long v = std::strtol(text, &end, 10);
    // An empty text also leaves end at the terminator, so it needs its own test; *end catches a
    // tail as in "44100x". Numbers too big for long come back clamped and fail the range test.
    if (!*text || *end || v < lo || v > hi) return false;
    out = int(v);
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    sounds::Wav wav;
    std::string in, out, error;
    // Looks through every argument first, so --help wins even when the rest is wrong.
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
    }
    const std::string first = argc > 1 ? argv[1] : "";
    if (first == "--raw") {
        if (argc != 6) return Usage("--raw needs RATE CHANNELS IN.raw OUT.png");
        if (!Whole(argv[2], 1000, 192000, wav.rate))
            return Usage(std::string("--raw: rate '") + argv[2] + "' is not 1000-192000");
        if (!Whole(argv[3], 1, 2, wav.channels))
            return Usage(std::string("--raw: channels '") + argv[3] + "' is not 1 or 2");
        in = argv[4];
        out = argv[5];
        if (!ReadRaw(in, wav, error)) {
            std::fprintf(stderr, "starvane-soundview: %s\n", error.c_str());
            return 1;
        }
    } else if (first.rfind("-", 0) == 0) {
        return Usage("unknown option '" + first + "'");
    } else if (argc == 3) {
        in = argv[1];
        out = argv[2];
        if (!sounds::ReadWav(in, wav, &error)) {
            std::fprintf(stderr, "starvane-soundview: %s\n", error.c_str());
            return 1;
        }
    } else {
        return Usage("give IN.wav OUT.png");
    }
    const size_t slash = in.find_last_of('/');
    const sounds::Picture pic = sounds::RecordingView(wav, slash == std::string::npos ? in : in.substr(slash + 1));
    if (!platform::SavePng(out, pic.px.data(), pic.w, pic.h, &error)) {
        std::fprintf(stderr, "starvane-soundview: %s\n", error.c_str());
        return 1;
    }
    // Samples count all channels together: 441000 samples in 2 channels at rate 44100 last 5.0 s.
    std::printf("starvane-soundview: %.1f s, %zu full-scale samples, written to %s\n",
                double(wav.samples.size()) / wav.channels / wav.rate, sounds::FullScaleSamples(wav), out.c_str());
    return 0;
}
