#include "platform/sdl/sdl_fit.h"

#include <algorithm>

namespace sdl_backend {

namespace {

// n / d rounded down, for either sign of n; d > 0.
int64_t FloorDiv(int64_t n, int64_t d) {
    int64_t q = n / d;
    return (n % d != 0 && n < 0) ? q - 1 : q;
}

// n / d to the nearest integer, halves to even; n >= 0, d > 0.
int64_t RoundDiv(int64_t n, int64_t d) {
    int64_t q = n / d, r = n % d;
    if (2 * r > d || (2 * r == d && (q & 1))) ++q;
    return q;
}

}  // namespace

FitRect FitFrame(int frameW, int frameH, int areaW, int areaH) {
    FitRect fit;
    if (frameW <= 0 || frameH <= 0 || areaW <= 0 || areaH <= 0) return fit;
    const int64_t fw = frameW, fh = frameH, aw = areaW, ah = areaH;
    // The smooth fit touches the sides that limit it.
    const bool widthLimits = aw * fh <= ah * fw;
    int64_t w = widthLimits ? aw : RoundDiv(ah * fw, fh);
    int64_t h = widthLimits ? RoundDiv(aw * fh, fw) : ah;
    w = std::clamp<int64_t>(w, 1, aw);
    h = std::clamp<int64_t>(h, 1, ah);
    const int64_t k = std::min(aw / fw, ah / fh);
    // k / s >= 7 / 8 with s the smooth factor, limiting side over frame side.
    if (k >= 1 && (widthLimits ? k * fw * 8 >= aw * 7 : k * fh * 8 >= ah * 7)) {
        w = k * fw;
        h = k * fh;
        fit.scale = static_cast<int>(k);
    }
    fit.w = static_cast<int>(w);
    fit.h = static_cast<int>(h);
    fit.x = static_cast<int>((aw - w) / 2);
    fit.y = static_cast<int>((ah - h) / 2);
    return fit;
}

FramePoint MapToFrame(const FitRect &fit, int frameW, int frameH, int winW, int winH, int areaW, int areaH,
                      int mouseX, int mouseY) {
    // The centre of the window pixel, in area pixels, then in frame pixels:
    // floor(((m + 1/2) * area / win - fitPos) * frame / fitSize).
    auto axis = [](int m, int win, int area, int pos, int size, int frame) {
        if (win <= 0 || area <= 0 || size <= 0 || frame <= 0) return 0;
        const int64_t num = ((2 * int64_t(m) + 1) * area - 2 * int64_t(pos) * win) * frame;
        const int64_t v = FloorDiv(num, 2 * int64_t(win) * size);
        return static_cast<int>(std::clamp<int64_t>(v, 0, frame - 1));
    };
    return {axis(mouseX, winW, areaW, fit.x, fit.w, frameW), axis(mouseY, winH, areaH, fit.y, fit.h, frameH)};
}

int64_t Pacer::WaitBefore(int64_t now, int64_t period) {
    if (period <= 0) return 0;
    if (deadline == 0 || now >= deadline + period) {
        // First frame, or a frame more than a period late: the schedule starts now.
        deadline = now + period;
        return 0;
    }
    const int64_t wait = deadline > now ? deadline - now : 0;
    deadline += period;
    return wait;
}

int64_t DisplayPeriodTicks(int refreshHz, int64_t ticksPerSecond) {
    if (refreshHz < 20 || refreshHz > 1000) refreshHz = 60;
    return RoundDiv(ticksPerSecond, refreshHz);
}

}  // namespace sdl_backend
