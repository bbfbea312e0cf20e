// The frame loop of the one window: RunGame does the whole start-up, runs
// frames until the game stops and writes the progress; the window's handlers
// only record input for the menus and the ship.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace starvane {

extern bool Running;    // the frame loop runs while true
extern int32_t Frames;  // frames started since the last once-a-second tick

// The folder made current at start-up: the program's game folder
// (platform::GameDirsOfProgram) unless set before RunGame (the headless
// runner's --data).
void SetProgramFolder(const std::string &dir);
std::string ProgramFolder();

// The player's program keeps its window's size, fullscreen and frame cap in
// the settings' own "Window" section; `cap` (the command line's) replaces the
// stored one. Without it RunGame leaves the section alone and never waits.
void KeepWindowSettings(std::optional<bool> cap);

void RunGame();
// Window events.
void OnKeyDown(int KeyCode, int Shift);
void OnKeyUp(int KeyCode, int Shift);
void OnMouseMove(int Button, int Shift, float X, float Y);
// The close button, a signal, or the end of the loop: the loop ends and the
// back buffer is freed.
void StopGame();
// Once a second: the frame rate into the caption.
void ShowFrameRate();

// One message step: every pending event goes to its handler.
void ProcessMessages();

// Releases the input and zeroes the frame counters.
void ResetFrameState();

}  // namespace starvane
