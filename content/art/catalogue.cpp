/*
 * Lists the game's pictures with the functions that draw them, draws the list in parallel and
 * writes the results to disk. Catalogue pairs paths with drawing functions but draws nothing;
 * BuildAll runs them and returns finished pictures in list order, with a normal map straight after
 * its colour picture. WriteAll takes a list of that form, which Icons also returns, and sends it
 * file by file to WriteBmp or the platform's PNG writer. Failure to write comes back as false.
 */
#include "content/art/catalogue.h"
#include "content/art/families.h"
#include "platform/platform.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace art {

const std::vector<Output> &Catalogue() {
    static const std::vector<Output> list = [] {
        std::vector<Output> l = {
            {"notex.bmp", MissingTexture},
            {"null.png", NullPicture},
            {"Misc/white.png", WhitePicture},
            {"sky.png", Sky},
            {"sky2.png", SkyParallax},
        };
        for (int set = 0; set < 4; ++set) {
            std::string base = "Tiles/" + std::to_string(set);
            // set is captured by value because the drawing happens long after this loop has ended.
            l.push_back({base + ".png", [set] { return TileSheet(set); }});
            l.push_back({base + "Patch.png", [set] { return PatchSheet(set); }});
        }
        const std::vector<Output> rest = {
            {"Ships/Talon.png", Talon},
            {"Ships/Drone.png", Drone},
            {"Ships/Hunter.png", Hunter},
            {"Ships/Turret.png", TurretHead},
            {"Ships/TurretBase.png", TurretBase},
            {"Ships/Mine.png", Mine},
            {"Ships/MineBack.png", MineGlow},
            {"Ships/Spy.png", Spy},
            {"Ships/Boss.png", Boss},
            // "Bullets\Bomb.png" and "Bullets/bomb.png" are one file: the
            // platform layer matches letter case.
            {"Bullets/Red.png", RedShot},
            {"Bullets/white.png", WhiteShot},
            {"Bullets/rocket.png", Rocket},
            {"Bullets/bomb.png", Bomb},
            {"Bullets/blast.png", Blast},
            {"Misc/sp1.png", [] { return Spark(1); }},
            {"Misc/sp2.png", [] { return Spark(2); }},
            {"Misc/sp3.png", [] { return Spark(3); }},
            {"Misc/spm.png", ExplosionGlow},
            {"Misc/smoke.png", Smoke},
            {"Misc/sh1.png", [] { return ShieldSpark(1); }},
            {"Misc/sh2.png", [] { return ShieldSpark(2); }},
            {"Misc/sh3.png", [] { return ShieldSpark(3); }},
            {"Misc/Bback.png", BulletGlow},
            {"Misc/hbar.png", [] { return HudBar(Bar::Hull); }},
            {"Misc/ebar.png", [] { return HudBar(Bar::Energy); }},
            {"Misc/shbar.png", [] { return HudBar(Bar::Shield); }},
            {"Misc/gate.png", GateBar},
            {"Misc/gatel.png", [] { return GateCap(true); }},
            {"Misc/gater.png", [] { return GateCap(false); }},
            {"Scenery/gateMid.png", [] { return GateFrame(GatePiece::Mid); }},
            {"Scenery/gateL.png", [] { return GateFrame(GatePiece::Left); }},
            {"Scenery/gateLD.png", [] { return GateFrame(GatePiece::LeftDown); }},
            {"Scenery/gateR.png", [] { return GateFrame(GatePiece::Right); }},
            {"Scenery/gateRD.png", [] { return GateFrame(GatePiece::RightDown); }},
            {"Scenery/plate.png", [] { return Scenery(Decal::Plate); }},
            {"Scenery/vent.png", [] { return Scenery(Decal::Vent); }},
            {"Scenery/lamp.png", [] { return Scenery(Decal::Lamp); }},
            {"Scenery/hazard.png", [] { return Scenery(Decal::Hazard); }},
            {"Scenery/pipeh.png", [] { return Scenery(Decal::PipeH); }},
            {"Scenery/pipev.png", [] { return Scenery(Decal::PipeV); }},
            {"Scenery/antenna.png", [] { return Scenery(Decal::Antenna); }},
            {"Scenery/pad.png", [] { return Scenery(Decal::Pad); }},
            {"Scenery/grate.png", [] { return Scenery(Decal::Grate); }},
            {"Scenery/arrow.png", [] { return Scenery(Decal::Arrow); }},
            {"Scenery/crater.png", [] { return Scenery(Decal::Crater); }},
        };
        l.insert(l.end(), rest.begin(), rest.end());
        for (int shape = 1; shape <= 7; ++shape)
            l.push_back({"Ships/Ast/Astr" + std::to_string(shape) + ".png", [shape] { return Asteroid(shape); }});
        return l;
    }();
    return list;
}

// Puts Norm before the last dot. The path must contain one, as substr throws when given npos.
std::string NormalPath(const std::string &path) {
    size_t dot = path.rfind('.');
    return path.substr(0, dot) + "Norm" + path.substr(dot);
}

std::vector<Picture> BuildAll() {
    const std::vector<Output> &list = Catalogue();
    // The pictures are independent: draw them on every core, file in order.
    std::vector<Art> drawn(list.size());
    // next++ hands an index to exactly one worker, and a worker writes only to the slots it drew.
    // drawn has its full size from the start, so no element moves and no lock is needed.
    std::atomic<size_t> next{0};
    auto worker = [&] {
        for (size_t i; (i = next++) < list.size();)
            drawn[i] = list[i].draw();
    };
    // hardware_concurrency may return 0, which the max turns into 1. More than 16 threads are not
    // used.
    unsigned n = std::max(1u, std::min(std::thread::hardware_concurrency(), 16u));
    std::vector<std::thread> threads;
    for (unsigned t = 1; t < n; ++t)
        threads.emplace_back(worker);
    // The calling thread draws too, which is why the loop above starts just n - 1 others.
    worker();
    for (std::thread &t : threads)
        t.join();
    std::vector<Picture> out;
    for (size_t i = 0; i < list.size(); ++i) {
        out.push_back({list[i].path, std::move(drawn[i].colour)});
        // A width of 0 marks a picture without a normal map.
        if (drawn[i].normal.w > 0)
            out.push_back({NormalPath(list[i].path), std::move(drawn[i].normal)});
    }
    return out;
}

std::vector<Picture> Icons() {
    std::vector<Picture> out;
    for (int size : {64, 256}) {
        std::string side = std::to_string(size);
        out.push_back({side + "x" + side + "/apps/starvane.png", Icon(size)});
    }
    return out;
}

bool WriteBmp(const std::string &file, const Image &image, std::string *error) {
    // 24-bit, bottom-up rows padded to 4 bytes.
    const uint32_t stride = (uint32_t(image.w) * 3 + 3) & ~3u;
    // A 32 x 32 picture has a stride of 96, 3072 bytes of pixels and a file of 3126 bytes. A width
    // of 3 needs 9 bytes a row and is padded to 12.
    const uint32_t dataSize = stride * uint32_t(image.h);
    // Zero-filled, so row padding and the header fields not set below are zero.
    std::vector<uint8_t> b(54 + dataSize, 0);
    // Writes the low bytes of v, least significant first, whatever the byte order of the machine.
    auto le = [&](size_t at, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    b[0] = 'B', b[1] = 'M';
    le(2, uint32_t(b.size()), 4);
    // Pixels start after the 14-byte file header and the 40-byte info header.
    le(10, 54, 4);
    le(14, 40, 4);
    le(18, uint32_t(image.w), 4);
    le(22, uint32_t(image.h), 4);
    le(26, 1, 2);
    le(28, 24, 2);
    le(34, dataSize, 4);
    for (int y = 0; y < image.h; ++y)
        for (int x = 0; x < image.w; ++x) {
            // y counts rows of the file, so y = 0 fetches the bottom row of the image. Bytes go
            // out as blue, green, red, and alpha is dropped.
            uint32_t p = image.at(x, image.h - 1 - y);
            size_t at = 54 + size_t(y) * stride + size_t(x) * 3;
            b[at] = uint8_t(p), b[at + 1] = uint8_t(p >> 8), b[at + 2] = uint8_t(p >> 16);
        }
    FILE *f = std::fopen(file.c_str(), "wb");
    bool ok = f && std::fwrite(b.data(), 1, b.size(), f) == b.size();
    // fclose flushes what is still buffered, so a full disk may show up only here.
    if (f && std::fclose(f) != 0)
        ok = false;
    if (!ok && error)
        *error = "cannot write '" + file + "'";
    return ok;
}

// Stops at the first failure; the files written before it stay on disk.
bool WriteAll(const std::vector<Picture> &pictures, const std::string &dir, std::string *error) {
    for (const Picture &p : pictures) {
        std::filesystem::path file = std::filesystem::path(dir) / p.path;
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        if (ec) {
            if (error)
                *error = "cannot make folder '" + file.parent_path().string() + "': " + ec.message();
            return false;
        }
        bool bmp = file.extension() == ".bmp";
        bool ok = bmp ? WriteBmp(file.string(), p.image, error)
                      : platform::SavePng(file.string(), p.image.px.data(), p.image.w, p.image.h, error);
        if (!ok)
            return false;
    }
    return true;
}

}  // namespace art
