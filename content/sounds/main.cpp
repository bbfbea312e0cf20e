// starvane-sounds: synthesises every sound the game plays into the game folder.
//
//   starvane-sounds --out DIR [--stamp FILE]   write DIR/Sounds/*.wav (and touch FILE)
//   starvane-sounds --sheet FILE.png           waveform and spectrogram of each sound
//   starvane-sounds --help                     the usage
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "content/sounds/synth.h"
#include "content/sounds/view.h"
#include "platform/platform.h"

namespace {

const char kUsage[] =
    "usage: starvane-sounds [--out DIR [--stamp FILE]] [--sheet FILE.png]\n"
    "  --out DIR          synthesise every sound of the game into DIR/Sounds\n"
    "  --stamp FILE       touch FILE once the sounds are written\n"
    "  --sheet FILE.png   each sound's waveform and spectrogram\n"
    "  --help             show this and exit\n"
    "At least one of --out and --sheet is needed.\n";

// Bad arguments exit with 2 and the usage text; failures while rendering or writing exit with 1,
// so a calling script can tell them apart.
int Usage(const std::string &error) {
    std::fprintf(stderr, "starvane-sounds: error: %s\n%s", error.c_str(), kUsage);
    return 2;
}

}  // namespace

int main(int argc, char **argv) {
    std::string out, stamp, sheet;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // Points at the string the option fills, or is null for an unknown argument. A repeated
        // option overwrites its earlier value.
        std::string *value = arg == "--out" ? &out : arg == "--stamp" ? &stamp : arg == "--sheet" ? &sheet : nullptr;
        if (!value)
            return Usage((arg.rfind('-', 0) == 0 ? "unknown option '" : "unexpected argument '") + arg + "'");
        // An empty value is refused too, because an empty string later means that the option was
        // not given.
        if (i + 1 >= argc || argv[i + 1][0] == '\0') return Usage(arg + ": a value is missing");
        *value = argv[++i];
    }
    // A stamp alone is not enough, as it would mark work that was never done.
    if (out.empty() && sheet.empty()) return Usage("nothing to do: give --out or --sheet");

    const auto start = std::chrono::steady_clock::now();
    // Everything is rendered before anything is written, so a bad recipe leaves the output folder
    // as it was.
    std::vector<std::pair<std::string, sounds::Wav>> made;
    for (const sounds::SoundRecipe &recipe : sounds::Catalogue()) {
        std::vector<float> samples;
        std::string error;
        if (!sounds::Render(recipe, samples, &error)) {
            std::fprintf(stderr, "starvane-sounds: %s\n", error.c_str());
            return 1;
        }
        sounds::Wav wav;
        wav.samples = sounds::ToPcm(samples);
        made.emplace_back(recipe.file, std::move(wav));
    }
    if (!out.empty()) {
        for (const auto &[file, wav] : made) {
            const std::filesystem::path path = std::filesystem::path(out) / file;
            std::error_code ec;
            // Success is judged by ec and not by the return value, which is false when the folder
            // already exists, as it does from the second sound on.
            std::filesystem::create_directories(path.parent_path(), ec);
            std::string error;
            if (ec || !sounds::WriteWav(path.string(), wav, &error)) {
                std::fprintf(stderr, "starvane-sounds: %s\n", ec ? ec.message().c_str() : error.c_str());
                return 1;
            }
        }
        // The clock started before rendering, so the time covers synthesis as well as writing.
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("starvane-sounds: %zu sounds written to %s in %.2f s\n", made.size(), out.c_str(), s);
    }
    if (!sheet.empty()) {
        const sounds::Picture pic = sounds::SoundSheet(made);
        std::string error;
        if (!platform::SavePng(sheet, pic.px.data(), pic.w, pic.h, &error)) {
            std::fprintf(stderr, "starvane-sounds: %s\n", error.c_str());
            return 1;
        }
    }
    // The stamp comes last: each failure above returns first, so a fresh stamp means that all the
    // requested output was written. Opening for writing creates the file or empties it.
    if (!stamp.empty()) {
        FILE *f = std::fopen(stamp.c_str(), "w");
        if (!f || std::fclose(f) != 0) {
            std::fprintf(stderr, "starvane-sounds: cannot write '%s'\n", stamp.c_str());
            return 1;
        }
    }
    return 0;
}
