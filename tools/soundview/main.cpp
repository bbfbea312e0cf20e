// starvane-soundview: draws a recording of the game's sound as a picture to
// look at, each channel's waveform (full-scale samples red) over a spectrogram.
//
//   starvane-soundview IN.wav OUT.png
//   starvane-soundview --raw RATE CHANNELS IN.raw OUT.png   signed 16-bit little-endian, as SDL's disk driver writes
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "content/sounds/synth.h"
#include "content/sounds/view.h"
#include "platform/platform.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: starvane-soundview IN.wav OUT.png | --raw RATE CHANNELS IN.raw OUT.png\n");
    return 2;
}

bool ReadRaw(const std::string &path, sounds::Wav &wav, std::string &error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return error = "cannot open '" + path + "'", false;
    std::ostringstream s;
    s << f.rdbuf();
    const std::string bytes = s.str();
    wav.samples.resize(bytes.size() / 2);
    for (size_t i = 0; i < wav.samples.size(); ++i)
        wav.samples[i] = int16_t(uint8_t(bytes[2 * i]) | (uint8_t(bytes[2 * i + 1]) << 8));
    return true;
}

bool Whole(const char *text, int lo, int hi, int &out) {
    char *end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!*text || *end || v < lo || v > hi) return false;
    out = int(v);
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    sounds::Wav wav;
    std::string in, out, error;
    if (argc == 6 && std::string(argv[1]) == "--raw") {
        if (!Whole(argv[2], 1000, 192000, wav.rate) || !Whole(argv[3], 1, 2, wav.channels)) return Usage();
        in = argv[4];
        out = argv[5];
        if (!ReadRaw(in, wav, error)) {
            std::fprintf(stderr, "starvane-soundview: %s\n", error.c_str());
            return 1;
        }
    } else if (argc == 3) {
        in = argv[1];
        out = argv[2];
        if (!sounds::ReadWav(in, wav, &error)) {
            std::fprintf(stderr, "starvane-soundview: %s\n", error.c_str());
            return 1;
        }
    } else {
        return Usage();
    }
    const size_t slash = in.find_last_of('/');
    const sounds::Picture pic = sounds::RecordingView(wav, slash == std::string::npos ? in : in.substr(slash + 1));
    if (!platform::SavePng(out, pic.px.data(), pic.w, pic.h, &error)) {
        std::fprintf(stderr, "starvane-soundview: %s\n", error.c_str());
        return 1;
    }
    std::printf("starvane-soundview: %.1f s, %zu full-scale samples, written to %s\n",
                double(wav.samples.size()) / wav.channels / wav.rate, sounds::FullScaleSamples(wav), out.c_str());
    return 0;
}
