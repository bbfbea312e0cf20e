/*
 * Runs the game window from start-up to shutdown and holds the clock, input and frame counter.
 * Form_Load prepares folder, settings, window and game, then repeats RunFrame while RUN is
 * nonzero. A frame measures elapsed time, samples the mouse buttons, calls DoFrame and only then
 * drains the event queue, so key and mouse-move events reach the following frame. A close event
 * clears RUN, and the loop ends once the queue is empty.
 */
#include "game/shell/frm_main.h"

#include <cmath>
#include <exception>

#include "game/shell/game_states.h"
#include "game/shell/mdl_game.h"
#include "game/shell/settings.h"

int16_t RUN = 0;
int64_t Prev = 0;
int32_t Frames = 0;
platform::TextSurface pct;

int64_t FrameDelta = 0;
// Indexed by key code: -1 while held, 0 when released.
int16_t Keys[256] = {};
float MouseX = 0, MouseY = 0;
int16_t MouseLeft = 0, MouseRight = 0;

double FrameSeconds() { return double(FrameDelta) / double(platform::kTicksPerSecond); }

// Rounds to the nearest tick instead of truncating; in the default rounding mode a tie goes to the
// even tick, so 2.5 ticks become 2.
int64_t SecondsToTicks(double seconds) {
    return static_cast<int64_t>(std::nearbyint(seconds * double(platform::kTicksPerSecond)));
}

namespace {

constexpr int kClientW = 800, kClientH = 600;
constexpr int kKeyP = 80, kKeyO = 79, kKeyK = 75, kKeyL = 76;

std::string g_programFolder;

void EnterProgramFolder() {
    const std::string dir = ProgramFolder();
    if (!platform::SetCurrentDir(dir)) platform::Fatal("cannot enter the game folder '" + dir + "'");
}

void RunFrame() {
    const int64_t now = platform::ClockTicks();
    FrameDelta = now - Prev;
    Prev = platform::ClockTicks();
    // Adding as unsigned avoids signed overflow, which would be undefined behaviour.
    Frames = static_cast<int32_t>(static_cast<uint32_t>(Frames) + 1u);
    bool left = false, right = false;
    platform::SampleMouseButtons(left, right);
    MouseLeft = left ? -1 : 0;
    MouseRight = right ? -1 : 0;
    DoFrame();
    ProcessMessages();
}

}  // namespace

void SetProgramFolder(const std::string &dir) { g_programFolder = dir; }

std::string ProgramFolder() {
    return g_programFolder.empty() ? platform::ExecutableDir() : g_programFolder;
}

void Form_Load() {
    try {
        EnterProgramFolder();
        LoadSettings();
        std::string error;
        if (!platform::OpenWindow(kClientW, kClientH, "Form1", &error))  // shown with its client area sized
            platform::Fatal("cannot open the window: " + error);
        EnterProgramFolder();
        InitGame();
        RUN = -1;
        // Taken after InitGame, so loading time does not count towards the first frame's delta.
        Prev = platform::ClockTicks();
        // Input that arrived during start-up reaches the first frame.
        ProcessMessages();
        while (RUN) RunFrame();
        SaveSettings();
        // After a close event this runs a second time, which merely resets the same two variables
        // again.
        Form_QueryUnload();
        platform::CloseWindow();
    } catch (const std::exception &e) {
        platform::Fatal(std::string("unexpected failure: ") + e.what());
    }
}

void ProcessMessages() {
    platform::Event e;
    while (platform::PollEvent(e)) {
        switch (e.type) {
        case platform::EventType::KeyDown: Form_KeyDown(e.key, e.mods); break;
        case platform::EventType::KeyUp: Form_KeyUp(e.key, e.mods); break;
        case platform::EventType::MouseMove: Form_MouseMove(0, e.mods, e.x, e.y); break;
        case platform::EventType::Timer: tmr_Timer(); break;
        case platform::EventType::Close: Form_QueryUnload(); break;
        }
    }
}

void Form_KeyDown(int KeyCode, int Shift) {
    // The developer keys want Alt alone.
    if (Shift == platform::ModAlt) {
        if (KeyCode == kKeyP) platform::ShowMessage("Game made by Korvant");
        if (KeyCode == kKeyO) Money = 10000;
        if (KeyCode == kKeyK) Level = static_cast<int16_t>(Level - 1);
        if (KeyCode == kKeyL) Level = static_cast<int16_t>(Level + 1);
    }
    // Codes outside the table are dropped. Developer keys are recorded here as well, so the game
    // also sees them as held.
    if (KeyCode >= 0 && KeyCode < 256) Keys[KeyCode] = -1;
}

void Form_KeyUp(int KeyCode, int) {
    if (KeyCode >= 0 && KeyCode < 256) Keys[KeyCode] = 0;
}

void Form_MouseMove(int, int, float X, float Y) {
    MouseX = X;
    MouseY = Y;
}

void Form_QueryUnload() {
    BackBuffer = Vexel_Sprite();
    RUN = 0;
}

// Puts the number of frames since the last timer event in the caption, then starts a new count.
void tmr_Timer() {
    platform::SetCaption(std::to_string(Frames));
    Frames = 0;
}

Vexel_Sprite SpriteFromText(const std::string &str, uint32_t color, int16_t size) {
    platform::ClearTextSurface(pct);
    int textW = 0, textH = 0;
    std::string error;
    if (!platform::DrawText(pct, str, color, size, textW, textH, &error))
        platform::Fatal("cannot draw text: " + error);
    Vexel_Sprite sprite;
    sprite.LoadFromObject(pct, 0, textW, textH, true);
    return sprite;
}

// Leaves RUN and Prev alone, so the loop goes on and the next delta is still measured from the
// last frame.
void ResetInput() {
    for (int16_t &k : Keys) k = 0;
    MouseX = MouseY = 0;
    MouseLeft = MouseRight = 0;
    FrameDelta = 0;
    Frames = 0;
}
