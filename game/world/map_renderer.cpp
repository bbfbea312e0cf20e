#include "game/world/map_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "game/core/frame_clock.h"
#include "game/core/parallel.h"
#include "game/core/numbers.h"
#include "game/core/screen.h"
#include "game/render/back_buffer.h"
#include "game/render/camera.h"
#include "game/render/images.h"
#include "game/render/lights.h"
#include "game/render/vexel_binding.h"
#include "game/world/level_map.h"

namespace starvane {

TileKind TileKinds[kTileKinds];
Sprite OpaqueBlack;
int16_t Sky = -1, SkyParallax = -1;
int32_t ChunkOriginX = -1, ChunkOriginY = -1;
float LookAheadX = 0, LookAheadY = 0;
int64_t ChunkRebuilds = 0, ChunksBuiltLate = 0, ChunkRowsBuilt = 0, SkyRebuilds = 0;

namespace {

constexpr uint32_t kOpaqueBlack = 0xFF000000u;
constexpr int32_t kTile = 50;

// Where a chunk layer has anything to blend: per band of rows, the columns
// from the first to past the last pixel with alpha. Transparent pixels leave
// an alpha blend's destination as it is, so the rest need not be drawn.
constexpr int32_t kBandRows = 16;
constexpr int32_t kBands = kSquare / kBandRows;
// Rows of the screen painted with sky and then blended with the chunks
// before the next: 50 KiB of the back buffer, well inside the L2 cache.
constexpr int32_t kSkyStripRows = 16;
struct LayerBands {
    int16_t x0[kBands] = {}, x1[kBands] = {};
};

// Slots 0-8 are the 3 x 3 set around the camera (col + 3 * row). The rest hold
// squares off the set: those the camera is about to reach, built a few a frame
// before it gets there, and those it has just left, kept for a move back.
constexpr int kShown = 9;
constexpr int kSpareChunks = 7;
constexpr int kChunks = kShown + kSpareChunks;
// Camera travel, in pixels, within which the next set's squares are built.
constexpr int32_t kBuildAhead = 100;
// Squares built ahead are built this many rows at a time, a share a frame,
// so that no frame pays for a whole square; a multiple of kBandRows.
constexpr int32_t kStripRows = 80;
constexpr int32_t kStrips = kSquare / kStripRows;
static_assert(kStrips * kStripRows == kSquare && kStripRows % kBandRows == 0);
// How many frames ahead the camera's next border is looked for.
constexpr int32_t kLookFrames = 100;

struct Chunk {
    Sprite lower, upper;
    LayerBands lowerBands, upperBands;
    int32_t x = 0, y = 0;  // the world position of the square's top-left corner
    int32_t rows = 0;      // rows built so far, from the top
    bool built = false;    // all of them
};

void Forget(Chunk &c) {
    c.built = false;
    c.rows = 0;
}
Chunk Chunks[kChunks];

void FindBands(const Sprite &layer, LayerBands &bands, int32_t top, int32_t bottom) {
    for (int32_t b = top / kBandRows; b < bottom / kBandRows; ++b) {
        int32_t x0 = kSquare, x1 = 0;
        for (int32_t y = b * kBandRows; y < (b + 1) * kBandRows; ++y) {
            const uint32_t *row = layer.PixelAddress(0, y);
            // Most rows of an upper layer are empty; one wide pass tells.
            uint32_t alpha = 0;
            for (int32_t x = 0; x < kSquare; ++x) alpha |= row[x];
            if ((alpha >> 24) == 0) continue;
            int32_t first = 0;
            while (first < x0 && (row[first] >> 24) == 0) ++first;
            if (first < x0) x0 = first;
            int32_t last = kSquare;
            while (last > x1 && (row[last - 1] >> 24) == 0) --last;
            if (last > x1) x1 = last;
        }
        bands.x0[b] = static_cast<int16_t>(x0);
        bands.x1[b] = static_cast<int16_t>(x1);
    }
}

// The screen rows [top, bottom) of a chunk layer placed at (x, y).
bool OnScreen(int32_t x, int32_t y) { return x < kScreenW && x + kSquare > 0 && y < kScreenH && y + kSquare > 0; }

void DrawLayerRows(const Sprite &layer, const LayerBands &bands, int32_t x, int32_t y, int32_t top, int32_t bottom) {
    if (x >= kScreenW || x + kSquare <= 0 || y >= bottom || y + kSquare <= top) return;
    if (!UseFastPaths) {
        BackBuffer.DrawPart(layer, x, y, 0, top - y, kSquare, bottom - y, BlendMode::AlphaBlend);
        return;
    }
    const int32_t first = std::max(0, top - y) / kBandRows, last = std::min(kSquare, bottom - y);
    for (int32_t b = first; b < kBands && b * kBandRows < last; ++b) {
        if (bands.x0[b] >= bands.x1[b]) continue;
        const int32_t from = std::max(b * kBandRows, top - y), to = std::min((b + 1) * kBandRows, bottom - y);
        if (from < to) BackBuffer.DrawPart(layer, x, y, bands.x0[b], from, bands.x1[b], to, BlendMode::AlphaBlend);
    }
}

// Rows [top, bottom) of every chunk layer shown.
void DrawLayerRowsOfSet(bool upper, int32_t cameraX, int32_t cameraY, int32_t top, int32_t bottom) {
    for (int i = 0; i < kShown; ++i) {
        const Chunk &c = Chunks[i];
        if (c.built)
            DrawLayerRows(upper ? c.upper : c.lower, upper ? c.upperBands : c.lowerBands, c.x + cameraX,
                          c.y + cameraY, top, bottom);
    }
}

void DrawLayers(bool upper, int32_t cameraX, int32_t cameraY) {
    ForScreenRows([&](int32_t top, int32_t bottom) { DrawLayerRowsOfSet(upper, cameraX, cameraY, top, bottom); });
}

// The sky with the parallax layer over it, as it stands for the current
// parallax offset: it changes only every twentieth pixel of camera travel.
// Layer 0 is the one shown; the others are built a few rows a frame for the
// offsets the camera is heading for, one for each axis (so that a turn finds
// the other one under way), and keep the last shown ones for a move back.
struct SkyLayer {
    Sprite picture;
    int32_t x = INT32_MIN, y = INT32_MIN;  // its parallax offset
    int32_t rows = 0;                      // built so far, from the top
};
constexpr int kSkyLayers = 3;
SkyLayer SkyLayers[kSkyLayers];
// The camera of the frame before, to tell which way it moves.
int32_t LastCameraX = 0, LastCameraY = 0;
bool LastCameraKnown = false;
// How many frames ahead the next offset is looked for, and how near two
// offsets reached one after the other must be for both to be built.
constexpr int32_t kSkyLookFrames = 64;
constexpr int32_t kSkyTieFrames = 3;

// Rows [top, bottom) of TileDraw(tile, 0, 0, width, height, sx, sy, AlphaBlend),
// without touching the layer's lock rectangle, so that threads can share it.
void TileRows(Sprite &layer, const Sprite &tile, int32_t sx, int32_t sy, int32_t top, int32_t bottom) {
    const int32_t tw = tile.Width(), th = tile.Height();
    if (tw <= 0 || th <= 0) return;
    const int64_t offX = sx - static_cast<int64_t>(std::floor((double(sx) + tw) / tw)) * tw;
    const int64_t offY = sy - static_cast<int64_t>(std::floor((double(sy) + th) / th)) * th;
    for (int64_t y = offY; y < bottom; y += th) {
        if (y + th <= top) continue;
        const int32_t from = static_cast<int32_t>(std::max<int64_t>(0, top - y));
        const int32_t to = static_cast<int32_t>(std::min<int64_t>(th, bottom - y));
        for (int64_t x = offX; x < layer.Width(); x += tw)
            layer.DrawPart(tile, static_cast<int32_t>(x), static_cast<int32_t>(y), 0, from, tw, to,
                           BlendMode::AlphaBlend);
    }
}

// The parallax layer moves at a twentieth of the camera's speed.
int32_t ParallaxX(int32_t cameraX) { return RoundInt16(cameraX / 20.0); }
int32_t ParallaxY(int32_t cameraY) { return RoundInt16(cameraY / 20.0); }

// Only a sky that covers the screen paints every pixel, so that the picture
// no longer depends on the frame before; then it is drawn from a layer.
bool SkyCoversScreen() {
    const Sprite &sky = ImageAt(Sky);
    return UseFastPaths && sky.Width() >= kScreenW && sky.Height() >= kScreenH;
}

void SkyRows(Sprite &layer, int32_t parallaxX, int32_t parallaxY, int32_t top, int32_t bottom) {
    layer.DrawPart(ImageAt(Sky), 0, 0, 0, top, kScreenW, bottom, BlendMode::Paint);
    TileRows(layer, ImageAt(SkyParallax), parallaxX, parallaxY, top, bottom);
}

int FindSkyLayer(int32_t parallaxX, int32_t parallaxY) {
    for (int i = 0; i < kSkyLayers; ++i)
        if (SkyLayers[i].x == parallaxX && SkyLayers[i].y == parallaxY) return i;
    return -1;
}

void BuildSkyRows(SkyLayer &layer, int32_t rows) {
    SkyRows(layer.picture, layer.x, layer.y, layer.rows, layer.rows + rows);
    layer.rows += rows;
}

// Makes layer 0 the layer of this offset: one built ahead if there is one
// (finishing its rows), else built whole.
void MakeSkyLayer(int32_t parallaxX, int32_t parallaxY) {
    int i = FindSkyLayer(parallaxX, parallaxY);
    if (i == 0 && SkyLayers[0].rows == kScreenH) return;
    if (i < 0) {
        i = kSkyLayers - 1;
        SkyLayers[i].x = parallaxX;
        SkyLayers[i].y = parallaxY;
        SkyLayers[i].rows = 0;
    }
    SkyLayer &layer = SkyLayers[i];
    if (layer.rows < kScreenH) {
        ForScreenRows([&](int32_t top, int32_t bottom) {
            top = std::max(top, layer.rows);
            if (top < bottom) SkyRows(layer.picture, parallaxX, parallaxY, top, bottom);
        });
        layer.rows = kScreenH;
        ++SkyRebuilds;
    }
    std::swap(SkyLayers[0], layer);
}

// Builds shares of the layers of the next offsets the camera reaches on each
// axis, going on as it went the last frame, so that each is done when the
// camera gets there.
void BuildSkyAhead(int32_t cameraX, int32_t cameraY, int32_t dx, int32_t dy) {
    // Standing still, or a jump, which tells nothing of the next frames.
    if ((dx == 0 && dy == 0) || std::abs(dx) > kSquare / 4 || std::abs(dy) > kSquare / 4) return;
    const int32_t px = ParallaxX(cameraX), py = ParallaxY(cameraY);
    int32_t nextX[2] = {INT32_MIN, INT32_MIN}, nextY[2] = {INT32_MIN, INT32_MIN}, frames[2] = {0, 0};
    for (int32_t t = 1; t <= kSkyLookFrames; ++t) {
        const int32_t nx = ParallaxX(cameraX + dx * t), ny = ParallaxY(cameraY + dy * t);
        if (frames[0] == 0 && nx != px) nextX[0] = nx, nextY[0] = py, frames[0] = t;
        if (frames[1] == 0 && ny != py) nextX[1] = px, nextY[1] = ny, frames[1] = t;
    }
    // The layers of both targets are kept; any other may be built over.
    bool keep[kSkyLayers] = {true};
    for (int a = 0; a < 2; ++a) {
        const int i = frames[a] ? FindSkyLayer(nextX[a], nextY[a]) : -1;
        if (i >= 0) keep[i] = true;
    }
    // Reaching one offset makes the other axis's a different one: that is
    // built only if the camera gets there about as soon.
    if (frames[0] && frames[1]) {
        if (frames[0] + kSkyTieFrames < frames[1]) frames[1] = 0;
        else if (frames[1] + kSkyTieFrames < frames[0]) frames[0] = 0;
    }
    for (int a = 0; a < 2; ++a) {
        if (frames[a] == 0) continue;
        int i = FindSkyLayer(nextX[a], nextY[a]);
        if (i < 0) {
            for (int j = kSkyLayers - 1; j > 0 && i < 0; --j)
                if (!keep[j]) i = j;
            if (i < 0) continue;
            keep[i] = true;
            SkyLayers[i].x = nextX[a];
            SkyLayers[i].y = nextY[a];
            SkyLayers[i].rows = 0;
        }
        // Done in half the frames the guess gives, as the camera's speed
        // wavers from frame to frame.
        const int32_t left = kScreenH - SkyLayers[i].rows, within = (frames[a] + 1) / 2;
        if (left > 0) BuildSkyRows(SkyLayers[i], std::min(left, std::max(kSkyStripRows, (left + within - 1) / within)));
    }
}

int16_t NewTile(BlendMode op) {
    const int16_t slot = AddImage();
    Images[size_t(slot)].Init(kTile, kTile, op);
    return slot;
}

// The buffers a chunk is built with, one set per thread that builds.
struct ChunkScratch {
    Sprite normals, light, lightWork;
};
std::vector<ChunkScratch> Scratch;

// Builds rows [top, bottom) of the chunk: every step below works pixel by
// pixel, so rows built apart equal rows built together.
void BuildChunkRows(Chunk &chunk, ChunkScratch &scratch, int32_t top, int32_t bottom) {
    Sprite &lower = chunk.lower;
    Sprite &upper = chunk.upper;
    Sprite &normals = scratch.normals;
    Sprite *const layers[] = {&lower, &upper, &normals, &scratch.light, &scratch.lightWork};
    for (Sprite *l : layers) l->SetLockRect(0, kSquare, top, bottom);
    normals.ClearBuffer(0);
    lower.ClearBuffer(0);
    upper.ClearBuffer(0);

    const int32_t ox = chunk.x, oy = chunk.y;
    for (int i = 0; i <= World.LastDrawRect && i < kMaxDrawRects; ++i) {
        const DrawRect &r = World.DrawRects[i];
        if (r.kind < 0 || r.kind >= kTileKinds || r.edgeMask < 0 || r.edgeMask > 15) continue;
        if (r.y1 - oy >= bottom || int64_t{r.y1} - oy + r.h <= top) continue;  // outside the rows
        const TileKind &k = TileKinds[r.kind];
        lower.TileDraw(ImageAt(k.Tiles[r.edgeMask]), r.x1 - ox, r.y1 - oy, r.w, r.h, -r.x1, -r.y1, BlendMode::Default);
        normals.TileDraw(ImageAt(k.Normals[r.edgeMask]), r.x1 - ox, r.y1 - oy, r.w, r.h, -r.x1,
                              -r.y1, BlendMode::Paint);
    }

    const int32_t u = ox / kSquare, v = oy / kSquare;
    if (u >= 0 && v >= 0 && u < World.PatchGridW && v < World.PatchGridH) {
        for (const Patch &p : World.ChunkPatches[size_t(u) + size_t(World.PatchGridW) * size_t(v)]) {
            if (p.Upper) {
                upper.Draw(ImageAt(p.image), p.x, p.y, BlendMode::Paint);
            } else {
                lower.Draw(ImageAt(p.image), p.x, p.y, p.Opaque ? BlendMode::Paint : BlendMode::AlphaBlend);
                normals.Draw(ImageAt(p.normalImage), p.x, p.y, BlendMode::AlphaBlend);
            }
        }
    }

    // The light pass overwrites both of its buffers before it reads them.
    LightChunk(World.Lights, normals, scratch.light, scratch.lightWork, static_cast<float>(-ox),
               static_cast<float>(-oy));
    normals.Draw(OpaqueBlack, 0, 0, BlendMode::Add);
    // Both layers take the light made from the lower layer's normals.
    lower.Draw(normals, 0, 0, BlendMode::Multiply);
    upper.Draw(normals, 0, 0, BlendMode::Multiply);
    for (Sprite *l : layers) l->SetLockRect(0, kSquare, 0, kSquare);
    FindBands(lower, chunk.lowerBands, top, bottom);
    FindBands(upper, chunk.upperBands, top, bottom);
    chunk.rows = bottom;
    chunk.built = bottom == kSquare;
}

// Rows [top, bottom) of the chunk in a slot; each job its own chunk.
struct BuildJob {
    int slot;
    int32_t top, bottom;
};

// Runs the jobs, spread over the pass threads.
void RunJobs(const BuildJob *jobs, int n) {
    if (Scratch.size() < size_t(PassThreads())) {
        Scratch.resize(size_t(PassThreads()));
        for (ChunkScratch &s : Scratch)
            for (Sprite *b : {&s.normals, &s.light, &s.lightWork}) b->Init(kSquare, kSquare, BlendMode::Default);
    }
    static const bool bound = (vexel::BindAll(), true);
    (void)bound;
    ParallelParts(n, [&](int part, int32_t begin, int32_t end) {
        for (int32_t k = begin; k < end; ++k)
            BuildChunkRows(Chunks[jobs[k].slot], Scratch[size_t(part)], jobs[k].top, jobs[k].bottom);
    });
    for (int k = 0; k < n; ++k) {
        ChunkRebuilds += jobs[k].bottom == kSquare;
        ChunkRowsBuilt += jobs[k].bottom - jobs[k].top;
    }
}

// Builds the rest of each listed chunk.
void BuildChunks(const int *list, int n) {
    BuildJob jobs[kChunks];
    for (int k = 0; k < n; ++k) jobs[k] = {list[k], Chunks[list[k]].rows, kSquare};
    RunJobs(jobs, n);
}

// The world square shown in place i of the set with origin (originX, originY).
void SquareAt(int i, int32_t originX, int32_t originY, int32_t &x, int32_t &y) {
    x = (i % 3) * kSquare - originX;
    y = (i / 3) * kSquare - originY;
}

// The slot holding the square, built or begun.
int FindChunk(int32_t x, int32_t y, const bool *skip) {
    for (int j = 0; j < kChunks; ++j)
        if (!(skip && skip[j]) && Chunks[j].rows > 0 && Chunks[j].x == x && Chunks[j].y == y) return j;
    return -1;
}

// How far the square lies from the camera's view, to give up the farthest first.
int64_t DistanceFromView(const Chunk &c, int32_t cameraX, int32_t cameraY) {
    const int64_t dx = int64_t{c.x} + kSquare / 2 - (kScreenW / 2 - cameraX);
    const int64_t dy = int64_t{c.y} + kSquare / 2 - (kScreenH / 2 - cameraY);
    return dx * dx + dy * dy;
}

// Of the slots not in `keep`, the one to build over: an empty one, else the
// square farthest from the view.
int SlotToReuse(const bool *keep, int32_t cameraX, int32_t cameraY) {
    int best = -1;
    int64_t bestDistance = -1;
    for (int j = 0; j < kChunks; ++j) {
        if (keep[j]) continue;
        const int64_t d = Chunks[j].rows > 0 ? DistanceFromView(Chunks[j], cameraX, cameraY) : INT64_MAX;
        if (d > bestDistance) best = j, bestDistance = d;
    }
    return best;
}

// Builds the squares of the set not built yet: with the fast paths only
// those on the screen, as the rest may never be seen (the first frame of a
// level is drawn before its camera has moved to the ship); build-ahead
// builds them over the next frames.
// Returns how many it built.
int BuildShownNow(int32_t cameraX, int32_t cameraY, bool late = true) {
    int stale[kShown], n = 0;
    for (int i = 0; i < kShown; ++i)
        if (!Chunks[i].built && (!UseFastPaths || OnScreen(Chunks[i].x + cameraX, Chunks[i].y + cameraY)))
            stale[n++] = i;
    if (late) ChunksBuiltLate += n;
    BuildChunks(stale, n);
    return n;
}

// Set by PrepareLevelStart. The first frame of a level, drawn from the camera
// the last one left (HeldX, HeldY), builds nothing ahead of it: the slots
// hold the squares of the camera on the ship. While Displaced, slots of the
// set hold such squares in place of its own off-screen ones, which does for
// drawing from that camera only.
bool HoldBuildAhead = false, Displaced = false;
int32_t HeldX = 0, HeldY = 0;

bool SetFitsCamera(int32_t cameraX, int32_t cameraY) {
    return !Displaced || (cameraX == HeldX && cameraY == HeldY);
}

// Moves the set to a new origin: every square already built, in the set or
// among the spares, is moved into its place; only the rest are built, those
// on the screen now. Returns how many were built.
int PlaceChunks(int32_t originX, int32_t originY, int32_t cameraX, int32_t cameraY, bool late = true) {
    const bool keep = UseFastPaths && (ChunkOriginX != -1 || ChunkOriginY != -1);
    if (!keep)
        for (Chunk &c : Chunks) Forget(c);
    ChunkOriginX = originX;
    ChunkOriginY = originY;
    Displaced = false;
    int from[kShown];
    bool taken[kChunks] = {};
    for (int i = 0; i < kShown; ++i) {
        int32_t x, y;
        SquareAt(i, originX, originY, x, y);
        from[i] = FindChunk(x, y, taken);
        if (from[i] >= 0) taken[from[i]] = true;
    }
    for (int i = 0; i < kShown; ++i) {
        if (from[i] >= 0) continue;
        from[i] = SlotToReuse(taken, cameraX, cameraY);
        taken[from[i]] = true;
        Chunk &c = Chunks[from[i]];
        SquareAt(i, originX, originY, c.x, c.y);
        Forget(c);
    }
    // The set into slots 0-8, the rest after it in their order.
    Chunk placed[kChunks];
    for (int i = 0; i < kShown; ++i) std::swap(placed[i], Chunks[from[i]]);
    for (int j = 0, k = kShown; j < kChunks; ++j)
        if (!taken[j]) std::swap(placed[k++], Chunks[j]);
    for (int i = 0; i < kShown; ++i) std::swap(Chunks[i], placed[i]);
    for (int j = kShown; j < kChunks; ++j) std::swap(Chunks[j], placed[j]);
    return BuildShownNow(cameraX, cameraY, late);
}

// The top-left corner of the set of squares a camera position is in.
int32_t Origin(int32_t camera) { return (camera / kSquare) * kSquare; }  // truncating

// The squares of every set the camera can reach within kBuildAhead pixels
// that are neither built nor in the set: at most kSpareChunks. Marks in
// `keep` the slots of those already built or begun.
int SquaresAhead(int32_t cameraX, int32_t cameraY, int32_t originX, int32_t originY, int32_t *wantX, int32_t *wantY,
                 bool *keep) {
    int wanted = 0;
    for (const int32_t dx : {-kBuildAhead, 0, kBuildAhead}) {
        for (const int32_t dy : {-kBuildAhead, 0, kBuildAhead}) {
            const int32_t ox = Origin(cameraX + dx), oy = Origin(cameraY + dy);
            if (ox == originX && oy == originY) continue;
            for (int i = 0; i < kShown; ++i) {
                int32_t x, y;
                SquareAt(i, ox, oy, x, y);
                const int have = FindChunk(x, y, nullptr);
                if (have >= 0) keep[have] = true;
                if (have >= 0 && Chunks[have].built) continue;
                // a square of the set, to be built first anyway
                bool shown = false;
                for (int j = 0; j < kShown; ++j) {
                    int32_t sx, sy;
                    SquareAt(j, originX, originY, sx, sy);
                    shown |= sx == x && sy == y;
                }
                if (shown) continue;
                bool listed = false;
                for (int w = 0; w < wanted; ++w) listed |= wantX[w] == x && wantY[w] == y;
                // Near a corner the three sets beyond it want seven squares;
                // no more can be, since no border is nearer than a chunk.
                if (listed || wanted == kSpareChunks) continue;
                wantX[wanted] = x;
                wantY[wanted] = y;
                ++wanted;
            }
        }
    }
    return wanted;
}

// Frames until the camera, going on as it went the last frame, leaves the set
// it is in; kLookFrames if not within those.
int32_t FramesToBorder(int32_t cameraX, int32_t cameraY, int32_t dx, int32_t dy) {
    if (dx == 0 && dy == 0) return kLookFrames;
    for (int32_t t = 1; t < kLookFrames; ++t)
        if (Origin(cameraX + dx * t) != Origin(cameraX) || Origin(cameraY + dy * t) != Origin(cameraY)) return t;
    return kLookFrames;
}

// Builds the squares of the set not built yet and those of every set the
// camera can reach within kBuildAhead pixels, so that crossing a border finds
// them ready: a strip of rows a frame per thread, more only if the camera,
// going on as it went the last frame (dx, dy), would get there first.
void BuildAhead(int32_t cameraX, int32_t cameraY, int32_t dx, int32_t dy) {
    if (!UseFastPaths) return;
    // Slots to work on, in order; -1 for a square not begun, in wantX, wantY.
    int slots[kChunks], n = 0;
    int32_t wantX[kChunks], wantY[kChunks];
    bool keep[kChunks] = {};
    for (int i = 0; i < kShown; ++i) {
        keep[i] = true;
        if (!Chunks[i].built) slots[n++] = i;
    }
    const int set = n;
    const int wanted = SquaresAhead(cameraX, cameraY, ChunkOriginX, ChunkOriginY, wantX + set, wantY + set, keep);
    for (int w = set; w < set + wanted; ++w) slots[n++] = FindChunk(wantX[w], wantY[w], nullptr);
    int32_t strips = 0;
    for (int k = 0; k < n; ++k)
        strips += slots[k] < 0 ? kStrips : (kSquare - Chunks[slots[k]].rows + kStripRows - 1) / kStripRows;
    if (strips == 0) return;
    // A strip per thread, or the share that finishes in the frames left,
    // spread over the threads.
    const int32_t threads = PassThreads(), frames = FramesToBorder(cameraX, cameraY, dx, dy);
    int32_t need = std::max(threads, (strips + frames - 1) / frames);
    BuildJob jobs[kChunks];
    int jobCount = 0;
    for (int k = 0; k < n && need > 0; ++k) {
        int slot = slots[k];
        if (slot < 0) {
            slot = SlotToReuse(keep, cameraX, cameraY);
            if (slot < 0) break;
            keep[slot] = true;
            Chunks[slot].x = wantX[k];
            Chunks[slot].y = wantY[k];
            Forget(Chunks[slot]);
        }
        const int32_t ways = std::max(1, std::min(threads - jobCount, n - k));
        const int32_t share = (need + ways - 1) / ways;
        const int32_t top = Chunks[slot].rows, bottom = std::min(kSquare, top + share * kStripRows);
        need -= (bottom - top + kStripRows - 1) / kStripRows;
        jobs[jobCount++] = {slot, top, bottom};
    }
    RunJobs(jobs, jobCount);
}

// Where UpdateCamera puts the camera after a frame of dt seconds, and the
// look-ahead it leaves; writes nothing else.
void CameraAfter(double dt, int16_t &x, int16_t &y, float &lookX, float &lookY) {
    if (World.ScrollMode) {
        // The scroll window is the screen.
        x = static_cast<int16_t>(-World.ScrollX);
        y = static_cast<int16_t>(-World.ScrollY);
        return;
    }
    if (!ValidBodyIndex(World.PlayerBody)) return;
    const Body &b = World.Bodies[World.PlayerBody];
    float speed = std::sqrt(b.VX * b.VX + b.VY * b.VY);
    if (speed == 0) speed = 0.1f;
    const float tx = b.VX / speed * 50, ty = b.VY / speed * 50;
    // A first-order lag with a time constant of one second, which a long
    // frame takes all the way to the target and never past it.
    const double lag = std::min(dt, 1.0);
    lookX = static_cast<float>(lookX + (tx - lookX) / 1.0 * lag);
    lookY = static_cast<float>(lookY + (ty - lookY) / 1.0 * lag);
    const int32_t q = static_cast<int32_t>(RoundInt16(b.Radius)) / 2;
    x = RoundInt16(400.0 - b.X - q - lookX);
    y = RoundInt16(300.0 - b.Y - q - lookY);
}

}  // namespace

void InitLevelGraphics() {
    OpaqueBlack.Init(kSquare, kSquare, BlendMode::Default);
    OpaqueBlack.ClearBuffer(kOpaqueBlack);
    Scratch.clear();
    for (Chunk &c : Chunks) {
        c.lower.Init(kSquare, kSquare, BlendMode::Default);
        c.upper.Init(kSquare, kSquare, BlendMode::Default);
        Forget(c);
    }
    for (SkyLayer &layer : SkyLayers) {
        layer.picture.Init(kScreenW, kScreenH, BlendMode::Default);
        layer.x = layer.y = INT32_MIN;
        layer.rows = 0;
    }
    LastCameraKnown = false;
    InvalidateChunks();
    Sky = LoadImage("sky.png");
    SkyParallax = LoadImage("sky2.png");
    for (int k = 0; k < kTileKinds; ++k) {
        TileKinds[k].Level = TileLevel(k);
        TileKinds[k].Alpha = TileAlpha(k);
        TileKinds[k].Passable = TilePassable(k);
    }
    LoadTileSet("Tiles\\0", 0);
    LoadTileSet("Tiles\\1", 1);
    LoadTileSet("Tiles\\2", 2);
    LoadTileSet("Tiles\\3", 3);
    LoadTileSet("Tiles\\3", 4);  // kinds 3 and 4 differ only in height
}

void LoadTileSet(const std::string &name, int kind) {
    if (kind < 0 || kind >= kTileKinds) return;
    TileKind &k = TileKinds[kind];
    // A missing sheet stays empty and leaves its tiles transparent.
    Sprite tiles, normals, patches, patchNormals;
    LoadPicture(tiles, name + ".png");
    LoadPicture(normals, name + "Norm.png");
    LoadPicture(patches, name + "Patch.png");
    LoadPicture(patchNormals, name + "PatchNorm.png");
    for (int m = 0; m < 16; ++m) {
        k.Tiles[m] = NewTile(k.Alpha ? BlendMode::AlphaBlend : BlendMode::Paint);
        k.Normals[m] = NewTile(BlendMode::Paint);
        const int32_t sx = -kTile * (m % 4), sy = -kTile * (m / 4);
        Images[size_t(k.Tiles[m])].TileDraw(tiles, 0, 0, kTile, kTile, sx, sy, BlendMode::Default);
        Images[size_t(k.Normals[m])].TileDraw(normals, 0, 0, kTile, kTile, sx, sy, BlendMode::Default);
    }
    for (int p = 0; p < 4; ++p) {
        k.Patches[p] = NewTile(BlendMode::AlphaBlend);
        k.PatchNormals[p] = NewTile(BlendMode::Paint);
        const int32_t sx = -kTile * (p % 2), sy = -kTile * (p / 2);
        Images[size_t(k.Patches[p])].TileDraw(patches, 0, 0, kTile, kTile, sx, sy, BlendMode::Paint);
        Images[size_t(k.PatchNormals[p])].TileDraw(patchNormals, 0, 0, kTile, kTile, sx, sy, BlendMode::Paint);
    }
}

void InvalidateChunks() {
    ChunkOriginX = ChunkOriginY = -1;
    for (Chunk &c : Chunks) Forget(c);
    HoldBuildAhead = Displaced = false;
}

void PrepareLevelStart() {
    if (!UseFastPaths) return;  // every frame builds its set anew
    // The first frame: the camera as the last level left it.
    const int32_t K = CameraX, L = CameraY;
    PlaceChunks(Origin(K), Origin(L), K, L, false);
    bool keep[kChunks] = {};
    for (int i = 0; i < kShown; ++i) keep[i] = Chunks[i].built;
    // The second: the camera moved onto the ship, as one frame of the clock
    // would move it (a guess: the first frame may move the ship a little,
    // and what it misses is built then).
    int16_t x = CameraX, y = CameraY;
    float lookX = LookAheadX, lookY = LookAheadY;
    CameraAfter(FrameSeconds(), x, y, lookX, lookY);
    const int32_t ox = Origin(x), oy = Origin(y);
    if (ox == ChunkOriginX && oy == ChunkOriginY)
        for (int i = 0; i < kShown; ++i) keep[i] = true;  // the same set: its squares stay in their places
    // Its squares on the screen first, then the rest of its set, then those
    // ahead of it, while slots last.
    int32_t wantX[kShown + kSpareChunks], wantY[kShown + kSpareChunks];
    int wanted = 0;
    for (const bool onScreen : {true, false})
        for (int i = 0; i < kShown; ++i) {
            int32_t sx, sy;
            SquareAt(i, ox, oy, sx, sy);
            if (OnScreen(sx + x, sy + y) != onScreen) continue;
            wantX[wanted] = sx;
            wantY[wanted] = sy;
            ++wanted;
        }
    bool ignored[kChunks] = {};
    wanted += SquaresAhead(x, y, ox, oy, wantX + wanted, wantY + wanted, ignored);
    int build[kChunks], n = 0;
    for (int w = 0; w < wanted; ++w) {
        int slot = -1;
        for (int j = 0; j < kChunks && slot < 0; ++j)
            if (Chunks[j].x == wantX[w] && Chunks[j].y == wantY[w] && (Chunks[j].built || keep[j])) slot = j;
        if (slot >= 0 && Chunks[slot].built) {
            keep[slot] = true;
            continue;
        }
        if (slot < 0) slot = SlotToReuse(keep, x, y);
        if (slot < 0) break;
        keep[slot] = true;
        Chunks[slot].x = wantX[w];
        Chunks[slot].y = wantY[w];
        Forget(Chunks[slot]);
        build[n++] = slot;
    }
    BuildChunks(build, n);
    for (int i = 0; i < kShown; ++i) {
        int32_t sx, sy;
        SquareAt(i, ChunkOriginX, ChunkOriginY, sx, sy);
        Displaced |= Chunks[i].x != sx || Chunks[i].y != sy;
    }
    HoldBuildAhead = true;
    HeldX = K;
    HeldY = L;
    // The sky layers of both cameras.
    if (SkyCoversScreen()) {
        MakeSkyLayer(ParallaxX(x), ParallaxY(y));
        MakeSkyLayer(ParallaxX(K), ParallaxY(L));
    }
}

void DrawLevel() {
    const int32_t K = CameraX, L = CameraY;
    const int32_t gx = Origin(K), gy = Origin(L);
    const bool first = HoldBuildAhead && K == HeldX && L == HeldY;
    HoldBuildAhead = false;
    const int late = gx != ChunkOriginX || gy != ChunkOriginY || !SetFitsCamera(K, L) ? PlaceChunks(gx, gy, K, L)
                                                                                     : BuildShownNow(K, L);
    const int32_t dx = LastCameraKnown ? K - LastCameraX : 0, dy = LastCameraKnown ? L - LastCameraY : 0;
    LastCameraX = K;
    LastCameraY = L;
    LastCameraKnown = true;
    // A frame that had to build is slow enough: what it did not need waits.
    if (late == 0 && !first) BuildAhead(K, L, dx, dy);

    const int32_t parallaxX = ParallaxX(K), parallaxY = ParallaxY(L);
    if (SkyCoversScreen()) {
        MakeSkyLayer(parallaxX, parallaxY);
        // A few rows at a time, so that the chunks blend over sky rows still
        // in the core's cache instead of fetching the whole screen again.
        ForScreenRows([&](int32_t top, int32_t bottom) {
            for (int32_t from = top; from < bottom; from += kSkyStripRows) {
                const int32_t to = std::min(bottom, from + kSkyStripRows);
                BackBuffer.DrawPart(SkyLayers[0].picture, 0, 0, 0, from, kScreenW, to, BlendMode::Paint);
                DrawLayerRowsOfSet(false, K, L, from, to);
            }
        });
        if (!first) BuildSkyAhead(K, L, dx, dy);
        return;
    }
    BackBuffer.Draw(ImageAt(Sky), 0, 0, BlendMode::Paint);
    BackBuffer.TileDraw(ImageAt(SkyParallax), 0, 0, kScreenW, kScreenH, parallaxX, parallaxY, BlendMode::AlphaBlend);
    DrawLayers(false, K, L);
}

void DrawUpperLayer() {
    // Should the camera have moved since DrawLevel, what came into view.
    if (SetFitsCamera(CameraX, CameraY)) BuildShownNow(CameraX, CameraY);
    else PlaceChunks(ChunkOriginX, ChunkOriginY, CameraX, CameraY);
    DrawLayers(true, CameraX, CameraY);
}

bool LevelPaintsScreen() {
    const Sprite &sky = ImageAt(Sky);
    return sky.Width() >= kScreenW && sky.Height() >= kScreenH;
}

const Sprite &ShownChunk(int i, bool upper) {
    const int at = i >= 0 && i < kShown ? i : 0;
    if (!Chunks[at].built) BuildChunks(&at, 1);
    return upper ? Chunks[at].upper : Chunks[at].lower;
}

void UpdateCamera() { CameraAfter(FrameSeconds(), CameraX, CameraY, LookAheadX, LookAheadY); }

}  // namespace starvane
