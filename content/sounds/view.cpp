/*
 * Draws 16-bit sound as pictures: a waveform of each column's lowest and highest sample, and a
 * spectrogram on a logarithmic frequency scale. SoundSheet lays many short sounds out in a grid
 * and RecordingView shows one long one with a time scale; both rely on DrawWave, DrawSpectrogram
 * and DrawLabel. Those plot through Set, which drops points outside the picture, so none of them
 * has to clip. DrawLabel reuses one static text surface, so two threads must not draw labels at
 * once.
 */
#include "content/sounds/view.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>

#include "platform/platform.h"

namespace sounds {

namespace {

// Must be a power of two for Fft. At 44100 Hz a window spans about 23 ms and a bin about 43 Hz; a
// larger one would sharpen pitch and blur time.
constexpr int kFft = 1024;

void Set(Picture &pic, int x, int y, uint32_t c) {
    if (x >= 0 && y >= 0 && x < pic.w && y < pic.h) pic.px[size_t(y) * size_t(pic.w) + size_t(x)] = c;
}

// Transforms in place, without scaling the result. The first loop puts the elements in
// bit-reversed order, so that with 8 of them index 1 trades places with 4, and i < j makes each
// pair swap only once. The second joins blocks of 2, 4, 8 and so on up to the whole.
void Fft(std::vector<std::complex<double>> &a) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const double ang = -2 * 3.141592653589793 / double(len);
        const std::complex<double> w(std::cos(ang), std::sin(ang));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> wn(1);
            for (size_t k = 0; k < len / 2; ++k) {
                const auto u = a[i + k], v = a[i + k + len / 2] * wn;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                wn *= w;
            }
        }
    }
}

// Dark blue through red to yellow-white.
uint32_t Heat(double t) {
    t = std::clamp(t, 0.0, 1.0);
    // The channels come in one after another: at t = 0 there is only a little blue, at 0.5 red is
    // 0.9 and blue 0.5 with no green, and at 1 red and green are full with blue at 0.8.
    const double r = std::clamp(3 * t - 0.6, 0.0, 1.0), g = std::clamp(3 * t - 1.6, 0.0, 1.0);
    const double b = std::clamp(t < 0.4 ? 0.15 + 1.5 * t : 1.6 - 2.2 * t, 0.0, 1.0) + std::clamp(3 * t - 2.2, 0.0, 1.0);
    auto c = [](double v) { return uint32_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    return 0xFF000000u | c(r) << 16 | c(g) << 8 | c(b);
}

// No channels gives no frames, which the drawing functions test before they divide or index. An
// incomplete last frame is dropped.
size_t Frames(const Wav &wav) { return wav.channels > 0 ? wav.samples.size() / size_t(wav.channels) : 0; }

double Mono(const Wav &wav, size_t frame) {
    double v = 0;
    for (int c = 0; c < wav.channels; ++c) v += wav.samples[frame * size_t(wav.channels) + size_t(c)];
    return v / wav.channels / 32768.0;
}

}  // namespace

// Counts samples and not frames, so a stereo frame at full scale on both sides counts twice.
size_t FullScaleSamples(const Wav &wav) {
    return size_t(std::count_if(wav.samples.begin(), wav.samples.end(), [](int16_t v) { return v >= 32767 || v <= -32768; }));
}

void DrawWave(Picture &pic, int x, int y, int w, int h, const Wav &wav, int channel) {
    for (int i = 0; i < w; ++i) Set(pic, x + i, y + h / 2, 0xFF303840u);
    const size_t frames = Frames(wav);
    if (frames == 0 || w <= 0 || channel >= wav.channels) return;
    for (int col = 0; col < w; ++col) {
        // Each column covers at least one frame, so a sound shorter than the width is stretched:
        // with 100 frames over 400 columns, the first four all show frame 0.
        const size_t a = frames * size_t(col) / size_t(w), b = std::max(a + 1, frames * size_t(col + 1) / size_t(w));
        int lo = 32767, hi = -32768;
        bool full = false;
        for (size_t f = a; f < b && f < frames; ++f) {
            const int v = wav.samples[f * size_t(wav.channels) + size_t(channel)];
            lo = std::min(lo, v), hi = std::max(hi, v);
            full = full || v >= 32767 || v <= -32768;
        }
        if (lo > hi) continue;
        // Full scale maps to the top row and -32768 to the bottom one; with h = 56 silence rounds
        // to row 28, right on the middle line.
        const int top = y + int(std::lround((1 - hi / 32768.0) * (h - 1) / 2));
        const int bottom = y + int(std::lround((1 - lo / 32768.0) * (h - 1) / 2));
        for (int py = top; py <= bottom; ++py) Set(pic, x + col, py, full ? 0xFFFF3030u : 0xFF60D0A0u);
    }
}

void DrawSpectrogram(Picture &pic, int x, int y, int w, int h, const Wav &wav) {
    const size_t frames = Frames(wav);
    if (frames == 0 || w <= 0 || h <= 0) return;
    const double lo = 30, hi = std::min(16000.0, wav.rate / 2.0);
    std::vector<std::complex<double>> a(kFft);
    for (int col = 0; col < w; ++col) {
        const double centre = double(frames) * (col + 0.5) / w;
        for (int k = 0; k < kFft; ++k) {
            const double at = centre - kFft / 2.0 + k;
            const double win = 0.5 - 0.5 * std::cos(2 * 3.141592653589793 * k / (kFft - 1));
            // Positions before the start or after the end count as silence, so the first and last
            // columns can be centred on the edges of the sound.
            a[size_t(k)] = at >= 0 && at < double(frames) ? Mono(wav, size_t(at)) * win : 0.0;
        }
        Fft(a);
        for (int row = 0; row < h; ++row) {
            // Each row spans a band of bins; the band's strongest decides.
            const double f0 = lo * std::pow(hi / lo, double(h - 1 - row) / h);
            const double f1 = lo * std::pow(hi / lo, double(h - row) / h);
            // Bin 0 is skipped, as it holds only the constant offset. Low rows are narrower than a
            // bin and share one: 30 Hz falls in bin 0 at 44100 Hz and is raised to bin 1.
            const int b0 = std::max(1, int(f0 * kFft / wav.rate)), b1 = std::max(b0, int(f1 * kFft / wav.rate));
            double m = 0;
            for (int b = b0; b <= b1 && b < kFft / 2; ++b) m = std::max(m, std::abs(a[size_t(b)]));
            // A full-scale sine under this window peaks at about a quarter of kFft, so it reads as
            // 0 dB. The small addend keeps the logarithm finite for silence. The colours then span
            // -90 to 0 dB, with -45 dB in the middle.
            const double db = 20 * std::log10(m / (kFft / 4.0) + 1e-9);
            Set(pic, x + col, y + row, Heat((db + 90) / 90));
        }
    }
}

void DrawLabel(Picture &pic, int x, int y, const std::string &text, uint32_t colour) {
    static platform::TextSurface surface;
    int tw = 0, th = 0;
    platform::ClearTextSurface(surface);
    // A label that cannot be drawn is left out and the rest of the picture goes on.
    if (!platform::DrawText(surface, text, 0x00FFFFFF, 9, tw, th, nullptr)) return;
    for (int j = 0; j < th && j < surface.height; ++j)
        for (int i = 0; i < tw && i < surface.width; ++i)
            if ((surface.pixels[size_t(j) * size_t(surface.width) + size_t(i)] >> 24) > 0x60) Set(pic, x + i, y + j, colour);
}

Picture SoundSheet(const std::vector<std::pair<std::string, Wav>> &sounds) {
    constexpr int kCols = 3, kCellW = 420, kCellH = 150, kPad = 10;
    const int rows = int((sounds.size() + kCols - 1) / kCols);
    // At least one row, so that an empty list still gives a picture with a height.
    Picture pic(kCols * kCellW, std::max(1, rows) * kCellH, 0xFF101418u);
    for (size_t i = 0; i < sounds.size(); ++i) {
        const int cx = int(i % kCols) * kCellW + kPad, cy = int(i / kCols) * kCellH + 4;
        const Wav &wav = sounds[i].second;
        int peak = 0;
        for (int16_t v : wav.samples) peak = std::max(peak, std::abs(int(v)));
        char info[160];
        std::snprintf(info, sizeof info, "%s  %.2f s  peak %.2f%s", sounds[i].first.c_str(),
                      double(Frames(wav)) / wav.rate, peak / 32767.0, FullScaleSamples(wav) ? "  CLIPPED" : "");
        DrawLabel(pic, cx, cy, info);
        // Within the 150 pixels of a cell the wave takes rows 22 to 77 and the spectrogram 82 to
        // 145, counting the 4 above the label.
        const int w = kCellW - 2 * kPad;
        DrawWave(pic, cx, cy + 18, w, 56, wav, 0);
        DrawSpectrogram(pic, cx, cy + 78, w, 64, wav);
    }
    return pic;
}

Picture RecordingView(const Wav &wav, const std::string &title) {
    constexpr int kW = 1600, kWaveH = 110, kSpecH = 220, kTop = 24;
    // A recording without channels still gets one lane, in which DrawWave draws just the middle
    // line.
    const int channels = std::max(1, wav.channels);
    Picture pic(kW + 20, kTop + channels * (kWaveH + 6) + kSpecH + 30, 0xFF101418u);
    const size_t frames = Frames(wav);
    char info[200];
    std::snprintf(info, sizeof info, "%s  %.1f s  %d Hz  %d channel(s)  full-scale samples: %zu", title.c_str(),
                  double(frames) / std::max(1, wav.rate), wav.rate, wav.channels, FullScaleSamples(wav));
    DrawLabel(pic, 10, 4, info);
    for (int c = 0; c < channels; ++c) DrawWave(pic, 10, kTop + c * (kWaveH + 6), kW, kWaveH, wav, c);
    const int specY = kTop + channels * (kWaveH + 6);
    DrawSpectrogram(pic, 10, specY, kW, kSpecH, wav);
    // A tick every second, a longer one every ten.
    const double seconds = double(frames) / std::max(1, wav.rate);
    for (int s = 0; seconds > 0 && s <= int(seconds); ++s) {
        // Spreads the whole duration over the width: in a recording of 2.5 s the tick for 1 s
        // lands 640 pixels in from the left edge of the plot.
        const int tx = 10 + int(std::lround(s / seconds * (kW - 1)));
        for (int j = 0; j < (s % 10 ? 5 : 12); ++j) Set(pic, tx, specY + kSpecH + 2 + j, 0xFFB0B0B0u);
        if (s % 10 == 0) DrawLabel(pic, tx + 2, specY + kSpecH + 10, std::to_string(s) + " s");
    }
    return pic;
}

}  // namespace sounds
