// SDL_mixer backend of the sound interface: one device, 24 mixing channels,
// the first kLoopVoices of them kept for the loops.
#include <SDL.h>
#include <SDL_mixer.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "platform/detail.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_audio.h"

namespace {

constexpr int kChannels = 24;
// Minutes of CD-quality sound; the game's effects are seconds long.
constexpr size_t kMaxSoundFileBytes = size_t{64} << 20;

bool g_open = false;
std::vector<Mix_Chunk *> g_chunks;
int g_loopSound[platform::kLoopVoices];

// ALSA with no sound card reports its whole search on stderr by itself; the
// game says in one line that it runs silent instead.
class QuietStderr {
public:
    QuietStderr() {
        std::fflush(stderr);
        saved_ = dup(2);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) dup2(null, 2);
        if (null >= 0) close(null);
    }
    ~QuietStderr() {
        std::fflush(stderr);
        if (saved_ < 0) return;
        dup2(saved_, 2);
        close(saved_);
    }
    QuietStderr(const QuietStderr &) = delete;
    QuietStderr &operator=(const QuietStderr &) = delete;

private:
    int saved_ = -1;
};

void Place(int channel, float pan, float level) {
    uint8_t left = 0, right = 0;
    sdl_backend::PanBytes(pan, left, right);
    Mix_SetPanning(channel, left, right);
    Mix_Volume(channel, sdl_backend::MixVolume(level));
}

}  // namespace

namespace sdl_backend {

void PanBytes(float pan, uint8_t &left, uint8_t &right) {
    // Equal power, never wholly silent on the far side: a sound at the edge
    // of the screen is still heard in both ears.
    const double p = std::clamp(std::isfinite(pan) ? double(pan) : 0.0, -1.0, 1.0) * 0.8;
    const double angle = (p + 1) * 3.141592653589793 / 4;
    const auto byte = [](double g) { return uint8_t(std::nearbyint(std::clamp(g * std::sqrt(2.0), 0.0, 1.0) * 255)); };
    left = byte(std::cos(angle));
    right = byte(std::sin(angle));
}

int MixVolume(float level) {
    const double l = std::clamp(std::isfinite(level) ? double(level) : 0.0, 0.0, 1.0);
    return int(std::nearbyint(l * MIX_MAX_VOLUME));
}

}  // namespace sdl_backend

namespace platform {

bool OpenAudio(std::string *error) {
    if (g_open) return true;
    auto fail = [&](const char *what) {
        if (error) *error = std::string(what) + ": " + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    };
    bool started = false, opened = false;
    {
        QuietStderr quiet;
        started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        opened = started && Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) == 0;
    }
    if (!started) return fail("cannot start SDL audio");
    if (!opened) return fail("cannot open the audio device");
    Mix_AllocateChannels(kChannels);
    Mix_ReserveChannels(kLoopVoices);
    std::fill(std::begin(g_loopSound), std::end(g_loopSound), -1);
    g_open = true;
    return true;
}

void CloseAudio() {
    if (!g_open) return;
    Mix_HaltChannel(-1);
    for (Mix_Chunk *c : g_chunks)
        if (c) Mix_FreeChunk(c);
    g_chunks.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_open = false;
}

int LoadAudio(const std::string &gamePath) {
    if (!g_open) return -1;
    // Read by us, so that a pipe or a device in a sound's place is refused
    // instead of waited on; the chunk keeps its own copy of the samples.
    std::string bytes, reason;
    Mix_Chunk *chunk = nullptr;
    if (detail::ReadWholeFile(ResolveGamePath(gamePath), bytes, kMaxSoundFileBytes, reason)) {
        chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1);
        if (!chunk) reason = Mix_GetError();
    }
    if (!chunk) {
        static std::set<std::string> warned;
        if (warned.insert(gamePath).second)
            std::fprintf(stderr, "starvane: warning: cannot load the sound '%s': %s\n", gamePath.c_str(), reason.c_str());
        return -1;
    }
    g_chunks.push_back(chunk);
    return int(g_chunks.size()) - 1;
}

void PlayAudio(int sound, float pan, float level) {
    if (!g_open || sound < 0 || sound >= int(g_chunks.size())) return;
    // A free channel is placed before it starts, so that no sample plays at
    // the last sound's pan and level.
    for (int channel = kLoopVoices; channel < kChannels; ++channel) {
        if (Mix_Playing(channel)) continue;
        Place(channel, pan, level);
        Mix_PlayChannel(channel, g_chunks[size_t(sound)], 0);
        return;
    }
    // Every channel busy: this one is not heard.
}

void LoopAudio(int voice, int sound, float pan, float level) {
    if (!g_open || voice < 0 || voice >= kLoopVoices) return;
    const bool known = sound >= 0 && sound < int(g_chunks.size());
    if (!known || !(level > 0)) {
        Mix_HaltChannel(voice);
        g_loopSound[voice] = -1;
        return;
    }
    if (g_loopSound[voice] != sound || !Mix_Playing(voice)) {
        Mix_Volume(voice, 0);
        if (Mix_PlayChannel(voice, g_chunks[size_t(sound)], -1) < 0) return;
        g_loopSound[voice] = sound;
    }
    Place(voice, pan, level);
}

}  // namespace platform
