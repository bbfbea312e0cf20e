/*
 * Takes the game from start-up through its frame loop to shutdown, and turns platform events into
 * the shared input state. RunGame reads the settings before it opens the window, then calls
 * RunFrame until Running drops. RunFrame measures the time step, runs the game's frame and drains
 * the events last, so keys and mouse moves reach the following frame. StopGame ends the loop by
 * clearing Running; the saving is done after the loop, while the window is still open.
 */
#include "game/app/frame_loop.h"

#include <exception>

#include "game/app/report.h"
#include "game/app/startup.h"
#include "game/app/state_machine.h"
#include "game/app/window_settings.h"
#include "game/core/frame_clock.h"
#include "game/core/input.h"
#include "game/core/screen.h"
#include "game/progression/progress.h"
#include "game/render/back_buffer.h"
#include "game/render/sound.h"
#include "platform/platform.h"

namespace starvane {

bool Running = false;
int32_t Frames = 0;

namespace {

std::string g_programFolder;
// Counts the whole run for the recording, whereas Frames starts again from zero at each Timer
// event.
int g_framesRun = 0;
bool g_keepWindow = false;
// When unset, the cap read from the settings file stands.
std::optional<bool> g_capChoice;

platform::Settings ReadSettingsFile(const std::string &path) {
    platform::Settings settings;
    std::string error;
    if (!platform::LoadSettings(path, settings, &error))
        platform::Fatal("cannot read the settings: " + error);
    return settings;
}

void ReadWindowSettings() {
    if (!g_keepWindow) return;
    platform::WindowMode mode = WindowModeFrom(ReadSettingsFile(platform::SettingsPath()));
    if (g_capChoice) mode.cap = *g_capChoice;
    platform::SetWindowMode(mode);
}

// After the game's own save, which wrote the section back as it was read.
void WriteWindowSettings() {
    if (!g_keepWindow) return;
    const std::string path = platform::SettingsPath();
    // Read afresh, so that what SaveSettings has just stored is kept when the window mode is put
    // in.
    platform::Settings settings = ReadSettingsFile(path);
    std::string error;
    PutWindowMode(settings, platform::CurrentWindowMode());
    if (!platform::SaveSettings(path, settings, &error))
        platform::Fatal("cannot write the settings: " + error);
}

void EnterProgramFolder() {
    const std::string dir = ProgramFolder();
    if (!platform::SetCurrentDir(dir)) platform::Fatal("cannot enter the game folder '" + dir + "'");
}

void RunFrame() {
    const int64_t now = platform::ClockTicks();
    // The step needs the previous frame's time, so it is taken before the frame clock restarts.
    FrameDelta = FrameStep(now - PreviousFrameTicks);
    RestartFrameClock();
    // Added as unsigned, because overflow of a signed integer is undefined.
    Frames = static_cast<int32_t>(static_cast<uint32_t>(Frames) + 1u);
    // Buttons are sampled just before the frame runs, while the mouse position dates from the last
    // ProcessMessages.
    platform::SampleMouseButtons(MouseLeft, MouseRight);
    ++g_framesRun;
    DoFrame();
    // A pad aims around the ship where this frame drew it; in the menus, the middle.
    float x = kScreenW / 2.0f, y = kScreenH / 2.0f;
    ShipOnScreen(x, y);
    platform::SetAimCentre(x, y);
    ProcessMessages();
}

}  // namespace

void SetProgramFolder(const std::string &dir) { g_programFolder = dir; }

// Must be called before RunGame to have full effect; without it the window mode is neither read
// from the settings nor written back.
void KeepWindowSettings(std::optional<bool> cap) {
    g_keepWindow = true;
    g_capChoice = cap;
}

std::string ProgramFolder() {
    return g_programFolder.empty() ? platform::GameDirsOfProgram().data : g_programFolder;
}

void RunGame() {
    try {
        // As in a new process: nothing held over from an earlier game in this one.
        ResetFrameState();
        EnterProgramFolder();
        LoadSettings();
        ReadWindowSettings();
        std::string error;
        if (!platform::OpenWindow(kScreenW, kScreenH, "Form1", &error))  // shown with its client area sized
            platform::Fatal("cannot open the window: " + error);
        platform::OnDisplayLost([] {
            // The same pair in the same order as at the normal end: WriteWindowSettings builds on
            // the file that SaveSettings leaves.
            SaveSettings();
            WriteWindowSettings();
        });
        EnterProgramFolder();
        InitGame();
        // Set before the first ProcessMessages, so that a Close already waiting there can clear it
        // and no frame runs.
        Running = true;
        g_framesRun = 0;
        // Keeps the time spent loading out of the first frame's step.
        platform::LeaveTimeOutOfClock();
        RestartFrameClock();
        // Input that arrived during start-up reaches the first frame.
        ProcessMessages();
        while (Running) RunFrame();
        SaveSettings();
        WriteWindowSettings();
        StopGame();
        ShutSound();
        StopDrawingIntoWindow();
        platform::CloseWindow();
        if (platform::Recording()) platform::FinishRecording(g_framesRun, ReportJson(g_framesRun));
    } catch (const std::exception &e) {
        platform::Fatal(std::string("unexpected failure: ") + e.what());
    }
}

void ProcessMessages() {
    platform::Event e;
    while (platform::PollEvent(e)) {
        switch (e.type) {
        case platform::EventType::KeyDown: OnKeyDown(e.key, e.mods); break;
        case platform::EventType::KeyUp: OnKeyUp(e.key, e.mods); break;
        case platform::EventType::MouseMove: OnMouseMove(0, e.mods, e.x, e.y); break;
        case platform::EventType::Timer: ShowFrameRate(); break;
        case platform::EventType::Close: StopGame(); break;
        }
    }
}

void OnKeyDown(int KeyCode, int Shift) {
    // The developer keys want Alt alone.
    if (Shift == platform::ModAlt) {
        if (KeyCode == key::P) platform::ShowMessage("Game made by Korvant");
        if (KeyCode == key::O) Money = 10000;
        if (KeyCode == key::K) Level = static_cast<int16_t>(Level - 1);
        if (KeyCode == key::L) Level = static_cast<int16_t>(Level + 1);
    }
    // The bounds test protects the Keys table from codes outside it. Developer keys get here too,
    // so Alt+P also marks P as held.
    if (KeyCode >= 0 && KeyCode < kKeyCount) Keys[KeyCode] = true;
}

void OnKeyUp(int KeyCode, int) {
    if (KeyCode >= 0 && KeyCode < kKeyCount) Keys[KeyCode] = false;
}

void OnMouseMove(int, int, float X, float Y) {
    MouseX = X;
    MouseY = Y;
}

// Can run twice, once for a Close event and again from RunGame; the second call sets the same
// values.
void StopGame() {
    BackBuffer = Sprite();
    Running = false;
}

void ShowFrameRate() {
    // The caption shows the frames counted since the last Timer event.
    platform::SetCaption(std::to_string(Frames));
    Frames = 0;
}

void ResetFrameState() {
    ResetInput();
    FrameDelta = 0;
    Frames = 0;
}

}  // namespace starvane
