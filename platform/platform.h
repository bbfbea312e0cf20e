// The OS layer. The game never calls SDL or the OS itself: windowing, input,
// clock, random numbers, files, pictures, text and the settings store all come
// through here. Exactly one backend (sdl/ or headless/) is linked into each
// program; the rest of the layer is shared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace platform {

// ---------------------------------------------------------------- backend --

enum class EventType { KeyDown, KeyUp, MouseMove, Timer, Close };

enum : int { ModShift = 1, ModCtrl = 2, ModAlt = 4 };

struct Event {
    EventType type = EventType::Timer;
    int key = 0;         // Windows virtual-key code: 'A'..'Z' 65-90, '0'..'9' 48-57, Enter 13, Escape 27, Space 32, arrows 37-40
    int mods = 0;        // ModShift | ModCtrl | ModAlt at the time of a key event
    float x = 0, y = 0;  // client pixels, for MouseMove
};

// How the window opens, and how the player left it: its client area while not
// fullscreen (the frame is scaled to fit it, aspect kept, bars black), desktop
// fullscreen (F11 toggles it), and the frame cap (presenting in step with the
// display). The headless backend keeps none of it and is never capped.
struct WindowMode {
    int width = 0, height = 0;  // 0: the frame's own size
    bool fullscreen = false;
    bool cap = false;
};
// Takes effect at the next OpenWindow.
void SetWindowMode(const WindowMode &mode);
WindowMode CurrentWindowMode();

// Creates and shows the one window for frames of w x h, with a client area of
// exactly w x h unless SetWindowMode asked for another size.
bool OpenWindow(int w, int h, const std::string &caption, std::string *error);
bool WindowExists();
void CloseWindow();
void SetCaption(const std::string &utf8);
std::string Caption();

// Shows a w x h ARGB buffer in the window (alpha ignored), scaled to fit; it
// waits for the display only while the frame cap is on.
void Present(const uint32_t *pixels, int w, int h);
// Memory for the coming w x h frame that Present shows without copying it:
// the window's own image where the frame fills it 1:1 and the path has one,
// nullptr elsewhere (and always headless). What it holds is undefined; it is
// valid until the next LendFrame and must be drawn whole.
uint32_t *LendFrame(int w, int h);

// The message step between frames: returns pending events one by one, in
// order, including the 1000 ms timer tick and close requests (the window's
// close button, SIGINT, SIGTERM, SIGHUP). Mouse positions are in frame pixels, clamped
// to the frame. Returns false when none is left.
bool PollEvent(Event &out);

// Sampled once per frame: true when the button is down now or was pressed
// since the previous sample. A game pad's fire counts as the left button.
void SampleMouseButtons(bool &left, bool &right);

// Game pads (platform/pad.h has the mapping): the right stick aims at a point
// on a circle around (x, y), the ship's place in the frame, which the game
// hands over after each frame.
void SetAimCentre(float x, float y);

// Modal box with one OK button; returns when it is dismissed.
void ShowMessage(const std::string &utf8);

// Ends the program after a failure: the report goes to stderr and, where a
// window exists, into a message box; exit status 1. Nothing is saved.
[[noreturn]] void Fatal(const std::string &utf8);

// What to save should the window's display go away under the game (its X
// server killed or its session ended): the program then ends with a line on
// stderr and exit status 1, from within the call that found the connection
// gone. `save` must not touch the window. The headless backend has no display.
void OnDisplayLost(void (*save)());

// Game clock in ticks of 0.1 ms: the local time of day at start-up plus the
// monotonic time elapsed since, less the time left out below. It keeps
// counting past midnight. It stands still from one message step to the end of
// the next, so that every reading of a frame is the same and a replay of the
// frames' clocks gives the very same game.
constexpr int64_t kTicksPerSecond = 10000;
int64_t ClockTicks();
// Leaves the time since the clock last moved on out of it: work that is no
// frame's time (start-up, a level load). The headless clock has none to leave.
void LeaveTimeOutOfClock();

// Recording the window's session as a replay for starvane-headless --replay:
// the stored settings, the seed, the clock at start, each frame's clock and
// every input as the input script has it. Only the window records; the file
// is flushed after every message step, so a session that crashes is kept up
// to its last frame. FinishRecording adds the frame count and the report the
// headless runner would write, and closes the file.
bool StartRecording(const std::string &path, uint64_t seed, std::string *error);
bool Recording();
void FinishRecording(int frames, const std::string &report);

// Sound: SDL_mixer mixes on the player's machine; the headless backend has no
// device and records instead. Where no device opens the game runs silent.
bool OpenAudio(std::string *error);
void CloseAudio();
// A 16-bit WAV by game path: an id of 0 or more, or -1 when it cannot be
// loaded (one warning naming it on stderr) or no device is open.
int LoadAudio(const std::string &gamePath);
// One play of a loaded sound: pan -1 (left) to +1 (right), level 0 to 1.
void PlayAudio(int sound, float pan, float level);
// Loop voices keep one sound going until they are given level 0.
constexpr int kLoopVoices = 4;
void LoopAudio(int voice, int sound, float pan, float level);

// ------------------------------------------------------------ shared layer --

// Uniform random numbers in [0, 1) from one seeded generator.
void SeedRandom(uint64_t seed);
float Random();

// The folder the running program lives in (no trailing slash).
std::string ExecutableDir();
// Where the game's files are for a program in programDir: installed, the
// program sits in bin/ with the pictures, levels and font in share/starvane
// and libvexel.so in lib/starvane beside bin/; otherwise (a build tree's game
// folder, an unpacked copy) all of them are in programDir itself.
struct GameDirs {
    std::string data;
    std::string library;
};
GameDirs FindGameDirs(const std::string &programDir);
// FindGameDirs(ExecutableDir()), looked up once.
const GameDirs &GameDirsOfProgram();
bool SetCurrentDir(const std::string &dir);
// The most memory the process has held resident so far, in bytes; 0 if unknown.
uint64_t PeakMemoryBytes();
// A new folder of the process's own under the system's temporary folder, and
// its removal with everything in it.
bool MakeTempFolder(std::string &path, std::string *error);
void RemoveTempFolder(const std::string &path);
// The memory the process holds resident now, in bytes; 0 if unknown. Unlike
// the peak it falls again when memory is given back.
uint64_t ResidentMemoryBytes();

// Game paths are written the Windows way ("Ships\Drone.png"): backslashes are
// separators, and where the exact name does not exist each component is
// matched regardless of letter case. Returns the path to open (the converted
// path when nothing matches).
std::string ResolveGamePath(const std::string &gamePath);
// A file larger than maxBytes is not read: false, with tooLarge set.
bool ReadGameFile(const std::string &gamePath, std::string &out, size_t maxBytes = SIZE_MAX,
                  bool *tooLarge = nullptr);
// A file named by the user, as written. A folder, a pipe or a device is
// refused at once, as is a file over maxBytes (tooLarge set); the error
// names the file.
bool ReadFile(const std::string &path, std::string &out, size_t maxBytes, std::string *error,
              bool *tooLarge = nullptr);

// Pictures: PNG and BMP decode to straight ARGB, top row first, alpha 255
// where the file has none. A missing or undecodable file returns false and
// prints one warning naming it on stderr, once per path.
struct Image {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};
// A picture of more than maxPixels pixels is refused (with its warning)
// before its pixels are decoded.
constexpr int kMaxImageSide = 8192;
bool LoadImageFile(const std::string &gamePath, Image &out, uint64_t maxPixels = UINT64_MAX);
bool SavePng(const std::string &path, const uint32_t *pixels, int w, int h, std::string *error);

// Text: a hidden, persistent picture with a black background on which text is
// drawn in a font with Courier New's metrics and Cyrillic. Pixels hold the
// colour scaled by coverage, and the coverage in the alpha byte (0 on the
// background).
struct TextSurface {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};
void ClearTextSurface(TextSurface &surface);
// Draws utf8 at (0, 0) in colour 0x00BBGGRR at sizePt points (96 dpi),
// growing the surface if the text needs more room; measures the text in
// pixels. False when no font could be opened.
bool DrawText(TextSurface &surface, const std::string &utf8, uint32_t colourBGR, int sizePt,
              int &textW, int &textH, std::string *error);

// Settings store: sections of key = text value in one file per user,
// $XDG_CONFIG_HOME/Starvane!/settings.ini (default ~/.config; a relative
// XDG_CONFIG_HOME is ignored).
using SettingsSection = std::map<std::string, std::string>;
using Settings = std::map<std::string, SettingsSection>;
std::string SettingsPath();
// From now on SettingsPath() is `path` (a replay plays from the settings it
// stored, and leaves the user's alone); empty: the user's file again.
void UseSettingsFile(const std::string &path);
// A missing file is an empty store; an unreadable line is skipped with a
// warning. Errors name the file and the reason.
bool LoadSettings(const std::string &path, Settings &out, std::string *error);
// Atomic: a temporary file of its own in the same folder, flushed, renamed
// over the old one; of writers racing, the last one wins, whole. A symbolic
// link is written through: its final target is replaced.
bool SaveSettings(const std::string &path, const Settings &settings, std::string *error);

// Shared libraries, bound by name.
void *OpenLibrary(const std::string &path, std::string *error);
void *LibrarySymbol(void *library, const char *name);

}  // namespace platform
