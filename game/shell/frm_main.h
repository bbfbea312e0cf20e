// frmMain: the one window. Form_Load does the whole start-up and runs the
// frame loop; the handlers only record input for the menus and the ship.
#pragma once

#include <cstdint>
#include <string>

#include "game/gfx/vexel_sprite.h"
#include "platform/platform.h"

extern int16_t RUN;     // the frame loop runs while true (-1)
extern int64_t Prev;    // clock reading of the previous frame's timing step; the level loader resets it
extern int32_t Frames;  // frames started since the last timer tick
extern platform::TextSurface pct;  // the hidden text surface behind SpriteFromText

// Input state, written by the handlers and the frame loop.
extern int64_t FrameDelta;  // ticks of 0.1 ms between the last two frames

// FrameDelta in seconds, and seconds as clock ticks (nearest, halves to even).
double FrameSeconds();
int64_t SecondsToTicks(double seconds);
extern int16_t Keys[256];   // -1 while the key is down
extern float MouseX, MouseY;
extern int16_t MouseLeft, MouseRight;  // sampled at the start of the frame

// The folder made current at start-up; the program's own unless set before
// Form_Load (the headless runner's --data).
void SetProgramFolder(const std::string &dir);
std::string ProgramFolder();

void Form_Load();
void Form_KeyDown(int KeyCode, int Shift);
void Form_KeyUp(int KeyCode, int Shift);
void Form_MouseMove(int Button, int Shift, float X, float Y);
void Form_QueryUnload();
void tmr_Timer();

// One message step: every pending event goes to its handler.
void ProcessMessages();

// A sprite of the text's measured size: the text in color (0x00BBGGRR) on
// black, coverage in the alpha byte, blend mode 1.
Vexel_Sprite SpriteFromText(const std::string &str, uint32_t color, int16_t size);

// Clears Keys, the mouse state and the frame counters.
void ResetInput();
