// starvane-art: draws every picture the game names into the game folder.
//
//   starvane-art --out DIR [--stamp FILE]   write the pictures (and touch FILE)
//   starvane-art --help                     the usage
//   starvane-art --sheet FILE.png           contact sheet of everything
//   starvane-art --scene FILE.png           a mock frame of the game
#include "content/art/catalogue.h"
#include "content/art/preview.h"
#include "platform/platform.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char kUsage[] =
    "usage: starvane-art [--out DIR [--stamp FILE]] [--sheet FILE.png] [--scene FILE.png]\n"
    "  --out DIR          draw every picture of the game into DIR\n"
    "  --stamp FILE       touch FILE once the pictures are written\n"
    "  --sheet FILE.png   a contact sheet of every picture\n"
    "  --scene FILE.png   a mock frame of the game\n"
    "  --help             show this and exit\n"
    "At least one of --out, --sheet and --scene is needed.\n";

int Usage(const std::string &error) {
    std::fprintf(stderr, "starvane-art: error: %s\n%s", error.c_str(), kUsage);
    return 2;
}

bool Save(const std::string &file, const art::Image &image) {
    std::string error;
    if (platform::SavePng(file, image.px.data(), image.w, image.h, &error))
        return true;
    std::fprintf(stderr, "starvane-art: %s\n", error.c_str());
    return false;
}

}  // namespace

int main(int argc, char **argv) {
    std::string out, stamp, sheet, scene;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        std::string *value = arg == "--out"     ? &out
                             : arg == "--stamp" ? &stamp
                             : arg == "--sheet" ? &sheet
                             : arg == "--scene" ? &scene
                                                : nullptr;
        if (!value)
            return Usage((arg.rfind('-', 0) == 0 ? "unknown option '" : "unexpected argument '") + arg + "'");
        if (i + 1 >= argc || argv[i + 1][0] == '\0')
            return Usage(arg + ": a value is missing");
        *value = argv[++i];
    }
    if (out.empty() && sheet.empty() && scene.empty())
        return Usage("nothing to do: give --out, --sheet or --scene");

    auto start = std::chrono::steady_clock::now();
    std::vector<art::Picture> pictures = art::BuildAll();
    if (!out.empty()) {
        std::string error;
        if (!art::WriteAll(pictures, out, &error)) {
            std::fprintf(stderr, "starvane-art: %s\n", error.c_str());
            return 1;
        }
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("starvane-art: %zu pictures written to %s in %.2f s\n", pictures.size(), out.c_str(), s);
    }
    if (!sheet.empty() && !Save(sheet, art::ContactSheet(pictures)))
        return 1;
    if (!scene.empty() && !Save(scene, art::ScenePreview(pictures)))
        return 1;
    if (!stamp.empty()) {
        FILE *f = std::fopen(stamp.c_str(), "w");
        if (!f || std::fclose(f) != 0) {
            std::fprintf(stderr, "starvane-art: cannot write '%s'\n", stamp.c_str());
            return 1;
        }
    }
    return 0;
}
