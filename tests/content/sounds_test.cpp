// The sound generator: every row renders to what the game expects, loops
// join without a click, bad rows and bad WAV files are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include <unistd.h>

#include "content/sounds/synth.h"
#include "content/sounds/view.h"
#include "game/render/sound.h"

namespace {

using namespace sounds;

// Renders each row of the generator's catalogue and measures the samples, then compares its file
// names and loop flags with the names the game asks for. Rows and WAV bytes written into the tests
// must be refused with a message containing an expected fragment, so rewording an error can fail
// them. Peak and LargestStep each reduce a rendered buffer to one number for the catalogue tests;
// the tests share no state.
float Peak(const std::vector<float> &s) {
    float p = 0;
    for (float v : s) p = std::max(p, std::fabs(v));
    return p;
}

// The largest step between neighbouring samples, over the sound and, for a
// loop, across the seam from its end to its start.
float LargestStep(const std::vector<float> &s, bool acrossSeam) {
    float m = 0;
    for (size_t i = 1; i < s.size(); ++i) m = std::max(m, std::fabs(s[i] - s[i - 1]));
    // With acrossSeam set the result is the seam step alone and m is dropped, so the two modes can
    // be compared. For {0, 0.3, 0.1} the seam gives 0.1 and the inside 0.3. front() and back()
    // need a non-empty buffer.
    return acrossSeam ? std::fabs(s.front() - s.back()) : m;
}

TEST(SoundCatalogue, EveryRowRendersDeterministicallyToItsPeakWithoutClipping) {
    for (const SoundRecipe &recipe : Catalogue()) {
        SCOPED_TRACE(recipe.file);
        std::vector<float> a, b;
        std::string error;
        ASSERT_TRUE(Render(recipe, a, &error)) << error;
        // The second render goes into its own buffer, so any state carried over from the first
        // shows up as a difference.
        ASSERT_TRUE(Render(recipe, b, &error)) << error;
        EXPECT_EQ(a, b);
        EXPECT_EQ(a.size(), size_t(std::lround(double(recipe.length) * kRate)));
        EXPECT_NEAR(Peak(a), recipe.peak, 1e-5);
        Wav wav;
        // Clipping is counted after the conversion to 16 bits, because rounding or scaling there
        // could still reach full scale.
        wav.samples = ToPcm(a);
        EXPECT_EQ(FullScaleSamples(wav), 0u);
        // A sound that stops ends quietly instead of with a click.
        if (!recipe.loop) {
            // The limit scales with the row: a peak of 0.8 allows a last sample just under 0.04.
            EXPECT_LT(std::fabs(a.back()), 0.05f * recipe.peak);
        }
    }
}

TEST(SoundCatalogue, LoopsJoinTheirEndToTheirStartWithoutAStep) {
    int loops = 0;
    for (const SoundRecipe &recipe : Catalogue()) {
        if (!recipe.loop) continue;
        ++loops;
        SCOPED_TRACE(recipe.file);
        std::vector<float> s;
        ASSERT_TRUE(Render(recipe, s, nullptr));
        // The sound's own largest inner step is the limit, so a noisy loop may have a larger seam
        // than a smooth one.
        EXPECT_LE(LargestStep(s, true), LargestStep(s, false));
    }
    // Pins the number of loops, so that the test cannot pass by skipping every row; adding a loop
    // means changing it.
    EXPECT_EQ(loops, 3);
}

TEST(SoundCatalogue, TheGameNamesExactlyTheSoundsTheGeneratorMakes) {
    std::set<std::string> made;
    for (const SoundRecipe &recipe : Catalogue()) EXPECT_TRUE(made.insert(recipe.file).second) << "twice: " << recipe.file;
    std::set<std::string> named;
    // Sounds count from 1, so value 0 is not asked for a file; loops below count from 0.
    for (int s = 1; s < int(starvane::Sound::Count); ++s) {
        const char *file = starvane::SoundFile(starvane::Sound(s));
        // Must stop the test here, since building a std::string from null is undefined.
        ASSERT_NE(file, nullptr) << s;
        named.insert(file);
    }
    for (int l = 0; l < int(starvane::Loop::Count); ++l) named.insert(starvane::LoopFile(starvane::Loop(l)));
    // Comparing whole sets catches both a sound the game names but nobody makes and one that is
    // made but never named.
    EXPECT_EQ(named, made);
    // And a loop of the game is a loop of the generator.
    for (const SoundRecipe &recipe : Catalogue()) {
        bool gameLoop = false;
        for (int l = 0; l < int(starvane::Loop::Count); ++l)
            gameLoop = gameLoop || recipe.file == starvane::LoopFile(starvane::Loop(l));
        EXPECT_EQ(recipe.loop, gameLoop) << recipe.file;
    }
}

TEST(SoundRender, RefusesRowsThatCannotMakeASound) {
    // A valid layer, so that the rows using it unchanged are refused for their other fields.
    const Layer tone = Tone(Wave::Sine, 440, 440);
    const struct {
        const char *why;
        SoundRecipe recipe;
        const char *message;
    } cases[] = {
        {"no layers", {"a.wav", 1, 0.1f, false, 0.8f, {}}, "no layers"},
        {"no length", {"a.wav", 1, 0, false, 0.8f, {tone}}, "length"},
        {"too long", {"a.wav", 1, 11, false, 0.8f, {tone}}, "length"},
        {"peak above full scale", {"a.wav", 1, 0.1f, false, 1.5f, {tone}}, "peak"},
        {"a frequency that is no number", {"a.wav", 1, 0.1f, false, 0.8f, {Tone(Wave::Sine, NAN, 440)}}, "finite"},
        {"a frequency beyond the rate", {"a.wav", 1, 0.1f, false, 0.8f, {Tone(Wave::Sine, 90000, 440)}}, "frequency"},
        {"a negative start", {"a.wav", 1, 0.1f, false, 0.8f, {Tone(Wave::Sine, 440, 440).At(-1)}}, "negative"},
        {"a filter with no cut-off", {"a.wav", 1, 0.1f, false, 0.8f, {Tone(Wave::Noise, 44100, 44100).Low(0, 0)}}, "cut-off"},
        {"silence: the layer starts after the end", {"a.wav", 1, 0.1f, false, 0.8f, {Tone(Wave::Sine, 440, 440).At(1)}}, "silent"},
        {"a loop shorter than its seam", {"a.wav", 1, 0.1f, true, 0.8f, {tone}}, "seam"},
    };
    for (const auto &c : cases) {
        // Filled beforehand, so that the check for empty below proves a refusal clears old
        // samples.
        std::vector<float> out{1, 2, 3};
        std::string error;
        EXPECT_FALSE(Render(c.recipe, out, &error)) << c.why;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.why << ": " << error;
        EXPECT_NE(error.find("a.wav"), std::string::npos) << c.why;
        EXPECT_TRUE(out.empty()) << c.why;
    }
}

TEST(SoundWav, WritesAndReadsBack16BitPcmAndRefusesOtherFiles) {
    // The process id keeps test processes running at the same time from overwriting each other's
    // file.
    const std::string path = (std::filesystem::temp_directory_path() / ("starvane-wav-" + std::to_string(getpid()) + ".wav")).string();
    Wav wav;
    // Both ends of the 16-bit range and values either side of zero catch a lost sign or swapped
    // bytes.
    wav.samples = {0, 1, -1, 32767, -32768, 1234};
    std::string error;
    ASSERT_TRUE(WriteWav(path, wav, &error)) << error;
    Wav back;
    ASSERT_TRUE(ReadWav(path, back, &error)) << error;
    std::filesystem::remove(path);
    EXPECT_EQ(back.samples, wav.samples);
    EXPECT_EQ(back.rate, kRate);
    EXPECT_EQ(back.channels, 1);

    auto header = [](uint16_t format, uint16_t channels, uint16_t bits, uint32_t dataSize) {
        std::string s = "RIFF____WAVEfmt ";
        auto put = [&](uint32_t v, int n) {
            // Writes the low byte first, as WAV requires: 44100 is 0xAC44 and goes out as 44 AC 00
            // 00.
            for (int i = 0; i < n; ++i) s += char((v >> (8 * i)) & 0xFF);
        };
        put(16, 4), put(format, 2), put(channels, 2), put(44100, 4), put(44100u * channels * 2, 4), put(channels * 2u, 2), put(bits, 2);
        s += "data";
        put(dataSize, 4);
        return s;
    };
    // A full header is 44 bytes: 16 of text, 20 of format fields and 8 to open the data chunk.
    // Cutting it at 36 therefore removes exactly that chunk, while the row before it promises 1000
    // bytes and supplies 2.
    const struct {
        const char *why;
        std::string bytes;
        const char *message;
    } cases[] = {
        {"empty", "", "RIFF"},
        {"not WAVE", "RIFF\x04\0\0\0AVI ", "RIFF"},
        {"8-bit", header(1, 1, 8, 0), "16-bit"},
        {"compressed", header(3, 1, 16, 0), "16-bit"},
        {"six channels", header(1, 6, 16, 0), "stereo"},
        {"data past the end", header(1, 1, 16, 1000) + "ab", "past the end"},
        {"no data", header(1, 1, 16, 0).substr(0, 36), "no data"},
    };
    for (const auto &c : cases) {
        Wav w;
        std::string why;
        EXPECT_FALSE(ParseWav(c.bytes, w, &why)) << c.why;
        EXPECT_NE(why.find(c.message), std::string::npos) << c.why << ": " << why;
    }
}

}  // namespace
