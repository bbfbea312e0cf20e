// Pictures of sounds, for looking at them: waveforms with clipped samples in
// red and spectrograms. Not used by the game.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "content/sounds/synth.h"

namespace sounds {

struct Picture {
    int w = 0, h = 0;
    std::vector<uint32_t> px;  // ARGB
    Picture(int width, int height, uint32_t fill) : w(width), h(height), px(size_t(width) * size_t(height), fill) {}
};

// Channel `channel` of interleaved samples, min and max per column; a column
// that holds a sample at full scale is drawn red.
void DrawWave(Picture &pic, int x, int y, int w, int h, const Wav &wav, int channel);
// The channels' mean, 1024-point windowed spectra, 30 Hz to 16 kHz on a
// logarithmic axis, -90 to 0 dB.
void DrawSpectrogram(Picture &pic, int x, int y, int w, int h, const Wav &wav);
void DrawLabel(Picture &pic, int x, int y, const std::string &text, uint32_t colour = 0xFFD0D0D0u);

// Every sound of the catalogue: its name, peak, waveform and spectrogram.
Picture SoundSheet(const std::vector<std::pair<std::string, Wav>> &sounds);
// A recording: each channel's waveform, the spectrogram, a mark every second.
Picture RecordingView(const Wav &wav, const std::string &title);

// Samples at full scale (32767 or -32768): the mark of a mix that clipped.
size_t FullScaleSamples(const Wav &wav);

}  // namespace sounds
