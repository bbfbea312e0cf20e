/*
 * Slides a barrier open and shut by moving one end of a block in the level's block table. Use only
 * reverses the direction and sets Moving; Control then advances Length through SlideGate and
 * copies it to the block with SetGateLength. Redraw reads the block, not Length, so the picture
 * matches what bodies collide with. A GateBlock below zero means there is no block, and code that
 * reads the block must test for it first.
 */
#include "game/actors/gate.h"

#include <cmath>
#include <vector>

#include "game/core/frame_clock.h"
#include "game/core/number_text.h"
#include "game/core/numbers.h"
#include "game/render/back_buffer.h"
#include "game/render/camera.h"
#include "game/render/images.h"
#include "game/render/sound.h"
#include "game/world/level_map.h"
#include "game/world/level_text.h"
#include "game/world/targets.h"
#include "platform/platform.h"

namespace starvane {

namespace {

constexpr float kTopSpeed = 100;   // px/s
constexpr int64_t kAccel = 50;     // px/s^2
constexpr int16_t kThickness = 80;
constexpr int16_t kCapWidth = 40;

}  // namespace

bool SlideGate(float &length, float &speed, bool extending, int16_t maxLength, int64_t dtTicks) {
    // The speed steps in clock precision (four decimals), like the clock itself.
    const int64_t speedTicks = static_cast<int64_t>(std::nearbyint(double(speed) * platform::kTicksPerSecond));
    // Starting from rest, the speed reaches 50 px/s after one second and the 100 px/s cap after
    // two. It is raised before the length moves, so the step already uses the new speed.
    speed = static_cast<float>(double(speedTicks + kAccel * dtTicks) / platform::kTicksPerSecond);
    if (speed > kTopSpeed) speed = kTopSpeed;
    const double dt = double(dtTicks) / platform::kTicksPerSecond;
    length = static_cast<float>(extending ? length + dt * speed : length - dt * speed);
    // Checked as alternatives: a gate shorter than the stub still opens to
    // the stub and closes back to its own length.
    if (length < kGateStub) {
        length = kGateStub;
        return false;
    }
    if (length > maxLength) {
        length = maxLength;
        return false;
    }
    return true;
}

// For a record at (125, 125) with maxLength 200, y runs from 70 to 150. Anchored left, x runs from
// 100 to 300; anchored right, from -50 to 150, so the gate grows away from the far edge of its
// cell.
Block ClosedGateBlock(float pX, float pY, int16_t maxLength, bool leftAnchored) {
    const float x = pX - 25, y = pY - 25;  // top-left of the record's cell
    Block b;
    b.y1 = RoundInt16(double(y) - 30);
    b.y2 = RoundInt16(double(b.y1) + kThickness);
    b.h = kThickness;
    b.Bounce1 = b.Bounce2 = 0.5f;
    b.Crush = true;
    b.Active = true;
    b.w = maxLength;
    if (leftAnchored) {
        b.x1 = RoundInt16(x);
        b.x2 = RoundInt16(double(b.x1) + maxLength);
    } else {
        b.x2 = RoundInt16(double(x) + 50);
        b.x1 = RoundInt16(double(b.x2) - maxLength);
    }
    return b;
}

void SetGateLength(Block &b, bool leftAnchored, float length) {
    if (leftAnchored) b.x2 = RoundInt16(double(length) + b.x1);
    else b.x1 = RoundInt16(double(b.x2) - length);
    // Taken from the rounded edges, so that width and edges always agree: x1 = 100 and length 60.4
    // give x2 = 160 and w = 60.
    b.w = static_cast<int16_t>(b.x2 - b.x1);
}

Gate::Gate()
    : barImage_(LoadImage("Misc\\gate.png")),
      leftCapImage_(LoadImage("Misc\\gatel.png")),
      rightCapImage_(LoadImage("Misc\\gater.png")) {}

void Gate::Use(int16_t) {
    Extending = !Extending;
    Moving = true;
    // A gate reversed in mid-slide turns round where it is and picks up speed from rest again.
    Speed = 0;
    if (GateBlock >= 0) PlaySoundAt(Sound::Gate, GateEndX(), float(World.Blocks[GateBlock].y1 + kThickness / 2));
}

void Gate::Spawn(int16_t self, float pX, float pY, const std::string &Data) {
    const std::vector<std::string> words = ParameterWords(Data);
    const auto word = [&](size_t i) { return i < words.size() ? words[i] : std::string(); };
    Extending = true;
    Moving = false;
    int16_t length = 0;
    if (!ParseInt16(word(0), length)) length = 0;
    MaxLength = length;
    Length = MaxLength;
    LeftAnchored = word(1) == "L";

    GateBlock = AppendBlock();
    RegisterTarget(word(2), self);
    if (GateBlock < 0) return;
    World.Blocks[GateBlock] = ClosedGateBlock(pX, pY, MaxLength, LeftAnchored);
}

void Gate::Control(bool &remove) {
    remove = false;
    if (!Moving) return;
    Moving = SlideGate(Length, Speed, Extending, MaxLength, FrameDelta);
    if (GateBlock < 0) return;
    // Also done on the frame the slide ends, because SlideGate has just set Length to its final
    // value.
    SetGateLength(World.Blocks[GateBlock], LeftAnchored, Length);
    if (Moving) HoldLoop(Loop::GateMotor, 1, GateEndX(), float(World.Blocks[GateBlock].y1 + kThickness / 2));
}

// Reads the block without a test, so callers must have checked GateBlock.
float Gate::GateEndX() const {
    const Block &b = World.Blocks[GateBlock];
    return float(LeftAnchored ? b.x2 : b.x1);
}

void Gate::Redraw() {
    if (GateBlock < 0) return;
    const Block &b = World.Blocks[GateBlock];
    const int32_t x = int32_t(b.x1) + CameraX, y = int32_t(b.y1) + CameraY;
    if (LeftAnchored) {
        // Phase w: the pattern travels with the moving right end.
        BackBuffer.TileDraw(ImageAt(barImage_), x, y, b.w, kThickness, b.w, 0, BlendMode::Default);
        BackBuffer.Draw(ImageAt(leftCapImage_), x + b.w - kCapWidth, y, BlendMode::Default);
    } else {
        BackBuffer.TileDraw(ImageAt(barImage_), x, y, b.w, kThickness, 0, 0, BlendMode::Default);
        BackBuffer.Draw(ImageAt(rightCapImage_), x, y, BlendMode::Default);
    }
}

}  // namespace starvane
