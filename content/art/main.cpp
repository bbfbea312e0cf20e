// starvane-art: draws every picture the game names into the game folder.
//
//   starvane-art --out DIR [--stamp FILE]   write the pictures (and touch FILE)
//   starvane-art --icons DIR                the desktop icons, as an icon theme lays them out
//   starvane-art --sheet FILE.png           contact sheet of everything
//   starvane-art --scene FILE.png           a mock frame of the game
//   starvane-art --half IN.png OUT.png      a copy at half the width and height (screenshots for the README)
//   starvane-art --help                     the usage
#include "content/art/catalogue.h"
#include "content/art/preview.h"
#include "platform/platform.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char kUsage[] =
    "usage: starvane-art [--out DIR [--stamp FILE]] [--icons DIR] [--sheet FILE.png] [--scene FILE.png]\n"
    "       starvane-art --half IN.png OUT.png\n"
    "  --out DIR          draw every picture of the game into DIR\n"
    "  --stamp FILE       touch FILE once the pictures are written\n"
    "  --icons DIR        the desktop icons, laid out as an icon theme\n"
    "  --sheet FILE.png   a contact sheet of every picture\n"
    "  --scene FILE.png   a mock frame of the game\n"
    "  --half IN OUT      a copy of a picture at half its size\n"
    "  --help             show this and exit\n"
    "At least one of --out, --icons, --sheet and --scene is needed.\n";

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

// Screenshots for the README, at half size.
int Half(const std::string &in, const std::string &out) {
    platform::Image image;
    if (!platform::LoadImageFile(in, image))
        return 1;  // the platform layer named the file
    art::Image full(image.width, image.height);
    full.px = std::move(image.pixels);
    if (full.w < 2 || full.h < 2) {
        std::fprintf(stderr, "starvane-art: '%s' is too small to halve\n", in.c_str());
        return 1;
    }
    return Save(out, art::HalfSize(full)) ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc == 4 && std::strcmp(argv[1], "--half") == 0)
        return Half(argv[2], argv[3]);
    std::string out, icons, stamp, sheet, scene;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        std::string *value = arg == "--out"     ? &out
                             : arg == "--icons" ? &icons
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
    if (out.empty() && icons.empty() && sheet.empty() && scene.empty())
        return Usage("nothing to do: give --out, --icons, --sheet or --scene");

    if (!icons.empty()) {
        std::string error;
        if (!art::WriteAll(art::Icons(), icons, &error)) {
            std::fprintf(stderr, "starvane-art: %s\n", error.c_str());
            return 1;
        }
    }

    auto start = std::chrono::steady_clock::now();
    std::vector<art::Picture> pictures;
    if (!out.empty() || !sheet.empty() || !scene.empty())
        pictures = art::BuildAll();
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
