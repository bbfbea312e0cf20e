// Headless sound: no device, a log of every request with its frame.
#include <cmath>
#include <map>

#include "platform/headless/headless.h"

namespace headless {
namespace {

struct Voice {
    int sound = -1;
    float level = 0;  // as last recorded
};

struct AudioState {
    std::vector<std::string> names;  // by id; ids outlive a Reset, as loaded sounds would
    std::map<std::string, int> ids;
    std::vector<SoundRecord> log;
    Voice voices[platform::kLoopVoices];
    bool open = false;
    bool logging = true;
};

AudioState &A() {
    static AudioState a;
    return a;
}

// Frame F runs after message step F - 1.
int CurrentFrame() { return FramesRun() + 1; }

void Record(int sound, float pan, float level, int voice) {
    if (!A().logging) return;
    SoundRecord r;
    r.frame = CurrentFrame();
    r.name = A().names[size_t(sound)];
    r.pan = pan;
    r.level = level;
    r.voice = voice;
    A().log.push_back(std::move(r));
}

}  // namespace

const std::vector<SoundRecord> &SoundLog() { return A().log; }

void ClearSoundLog() {
    A().log.clear();
    for (Voice &v : A().voices) v = Voice();
}

void SetSoundLogging(bool on) { A().logging = on; }

}  // namespace headless

namespace platform {

using headless::A;

bool OpenAudio(std::string *) {
    A().open = true;
    return true;
}

void CloseAudio() {
    for (int v = 0; v < kLoopVoices; ++v) LoopAudio(v, -1, 0, 0);
    A().open = false;
}

int LoadAudio(const std::string &gamePath) {
    if (!A().open) return -1;
    // The file is not read: tests run without the generated sounds.
    auto [it, added] = A().ids.emplace(gamePath, int(A().names.size()));
    if (added) A().names.push_back(gamePath);
    return it->second;
}

void PlayAudio(int sound, float pan, float level) {
    if (!A().open || sound < 0 || sound >= int(A().names.size())) return;
    headless::Record(sound, pan, level, -1);
}

void LoopAudio(int voice, int sound, float pan, float level) {
    if (!A().open || voice < 0 || voice >= kLoopVoices) return;
    headless::Voice &v = A().voices[voice];
    const bool known = sound >= 0 && sound < int(A().names.size());
    if (!known || !(level > 0)) {
        if (v.sound >= 0) headless::Record(v.sound, pan, 0, voice);
        v = headless::Voice();
        return;
    }
    if (v.sound != sound || std::fabs(level - v.level) >= 0.1f) {
        headless::Record(sound, pan, level, voice);
        v.sound = sound;
        v.level = level;
    }
}

}  // namespace platform
