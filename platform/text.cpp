// Text through SDL_ttf. Only TTF_Init and SDL surfaces are used, so this works
// without a display and never starts SDL's video subsystem.
#include "platform/detail.h"
#include "platform/platform.h"

#include <algorithm>
#include <map>

#include <SDL.h>
#include <SDL_ttf.h>

namespace platform {

namespace {

// Far more than any font with Cyrillic needs.
constexpr size_t kMaxFontFileBytes = size_t{64} << 20;

// Liberation Mono has Courier New's metrics and covers Cyrillic. The file is
// read once, whole: a pipe or a device in its place is refused instead of
// waited on, and every size opens from the same bytes.
struct FontCache {
    bool initialised = false;
    std::string path, bytes, unreadable;
    std::map<int, TTF_Font *> bySize;
};

// Never destroyed: the fonts stay open for the whole run.
FontCache &Fonts() {
    static FontCache *cache = new FontCache;
    return *cache;
}

TTF_Font *FontOfSize(int sizePt, std::string &error) {
    FontCache &cache = Fonts();
    auto found = cache.bySize.find(sizePt);
    if (found != cache.bySize.end())
        return found->second;
    if (!cache.initialised) {
        if (TTF_Init() != 0) {
            error = std::string("cannot start the font renderer: ") + TTF_GetError();
            return nullptr;
        }
        cache.initialised = true;
        cache.path = GameDirsOfProgram().data + "/" STARVANE_FONT_FILE;
        if (!detail::ReadWholeFile(cache.path, cache.bytes, kMaxFontFileBytes, cache.unreadable)) {
            cache.path = STARVANE_SYSTEM_FONT;
            cache.unreadable.clear();
            detail::ReadWholeFile(cache.path, cache.bytes, kMaxFontFileBytes, cache.unreadable);
        }
    }
    if (!cache.unreadable.empty()) {
        error = "cannot open font '" + cache.path + "': " + cache.unreadable;
        return nullptr;
    }
    SDL_RWops *bytes = SDL_RWFromConstMem(cache.bytes.data(), int(cache.bytes.size()));
    TTF_Font *font = TTF_OpenFontDPIRW(bytes, 1, sizePt, 96, 96);
    if (!font) {
        error = "cannot open font '" + cache.path + "': " + TTF_GetError();
        return nullptr;
    }
    cache.bySize[sizePt] = font;
    return font;
}

// Grows to at least w x h, keeping every pixel at its place; never shrinks.
void Reserve(TextSurface &surface, int w, int h) {
    if (surface.width < 0 || surface.height < 0 ||
        surface.pixels.size() != size_t(surface.width) * size_t(surface.height)) {
        surface = TextSurface{};  // inconsistent: start over
    }
    if (w <= surface.width && h <= surface.height)
        return;
    int newW = w > surface.width ? w : surface.width;
    int newH = h > surface.height ? h : surface.height;
    std::vector<uint32_t> grown(size_t(newW) * size_t(newH), 0);
    for (int y = 0; y < surface.height; ++y)
        for (int x = 0; x < surface.width; ++x)
            grown[size_t(y) * newW + x] = surface.pixels[size_t(y) * surface.width + x];
    surface.width = newW;
    surface.height = newH;
    surface.pixels.swap(grown);
}

uint32_t Scale(uint32_t channel, uint32_t coverage) {
    return (channel * coverage + 127) / 255;  // 255 is odd: never a tie
}

}  // namespace

void ClearTextSurface(TextSurface &surface) {
    std::fill(surface.pixels.begin(), surface.pixels.end(), 0u);
}

bool DrawText(TextSurface &surface, const std::string &utf8, uint32_t colourBGR, int sizePt,
              int &textW, int &textH, std::string *error) {
    std::string why;
    if (sizePt <= 0 || sizePt > 1000) {
        if (error)
            *error = "font size " + std::to_string(sizePt) + " out of range";
        return false;
    }
    TTF_Font *font = FontOfSize(sizePt, why);
    if (!font) {
        if (error)
            *error = why;
        return false;
    }
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, utf8.c_str(), &w, &h) != 0) {
        if (error)
            *error = std::string("cannot measure text: ") + TTF_GetError();
        return false;
    }
    textW = w;
    textH = TTF_FontHeight(font);
    if (textW <= 0)
        return true;  // nothing to draw (an empty text)

    SDL_Surface *rendered = TTF_RenderUTF8_Blended(font, utf8.c_str(), SDL_Color{255, 255, 255, 255});
    if (!rendered) {
        if (error)
            *error = std::string("cannot render text: ") + TTF_GetError();
        return false;
    }
    SDL_Surface *argb = rendered;
    if (rendered->format->format != SDL_PIXELFORMAT_ARGB8888) {
        argb = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(rendered);
        if (!argb) {
            if (error)
                *error = std::string("cannot convert text: ") + SDL_GetError();
            return false;
        }
    }

    // The whole text box is painted, background included, like an opaque
    // text draw; everything outside it stays as it was.
    const int boxW = textW, boxH = textH;
    Reserve(surface, boxW, boxH);
    const uint32_t r = colourBGR & 0xFF, g = (colourBGR >> 8) & 0xFF, b = (colourBGR >> 16) & 0xFF;
    SDL_LockSurface(argb);
    for (int y = 0; y < boxH; ++y) {
        uint32_t *dst = surface.pixels.data() + size_t(y) * surface.width;
        const auto *src = y < argb->h ? reinterpret_cast<const uint32_t *>(
                                            static_cast<const uint8_t *>(argb->pixels) + size_t(y) * argb->pitch)
                                      : nullptr;
        for (int x = 0; x < boxW; ++x) {
            uint32_t coverage = (src && x < argb->w) ? src[x] >> 24 : 0;
            dst[x] = coverage << 24 | Scale(r, coverage) << 16 | Scale(g, coverage) << 8 | Scale(b, coverage);
        }
    }
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
    return true;
}

}  // namespace platform
