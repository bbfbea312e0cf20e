// Every sound of the game, one row each: file, seed, length, loop, peak, layers.
// Times are seconds, frequencies Hz; see synth.h for what a layer does.
#include "content/sounds/synth.h"

namespace sounds {

namespace {

// Wave names short enough for a table row. For the first four, the two numbers given to Tone are
// pitches; for Noise they are how many random values are drawn a second. At 44100 every sample
// gets a new value, a full-band hiss for a filter to shape, while at 8000 each value is held for
// about five and a half samples, which sounds rougher.
constexpr Wave Sine = Wave::Sine, Square = Wave::Square, Saw = Wave::Saw, Tri = Wave::Triangle, Noise = Wave::Noise;
// Values for the loop column. In a Loop row a layer without a length plays on past the period and
// is cross-faded into its own start, so such layers use Hold, Attack(0) and equal first and last
// cut-offs: a fall or sweep would jump back to its first value at each repeat. Layers with a
// length, like the two beeps of LowHull, get no cross-fade.
constexpr bool Once = false, Loop = true;

// An explosion's body: crunchy noise closing down, a falling thump under it.
Layer Boom(float at, float len, float bright, float gain) {
    // The cut-off sweeps exponentially, so a bright of 3200 is down to about 620 Hz halfway
    // through and 120 Hz at the end. AddLayer saturates after the filter and before the envelope
    // and gain, whatever the order of the setters, so the crunch stays equally strong while the
    // level drops.
    return Tone(Noise, 9000, 1500).At(at).Len(len).Fall(1.8f).Low(bright, 120).Drive(0.6f).Gain(gain);
}
// The pitch ends at a third of where it began: 240 Hz falls to 80 Hz, passing about 139 Hz
// halfway. A len of 0 would run to the end of the sound. Boom and Thump return by value because
// the setters hand back a reference to the temporary that Tone made, which is gone once the
// statement ends.
Layer Thump(float at, float len, float from, float gain) {
    return Tone(Sine, from, from / 3).At(at).Len(len).Fall(1.5f).Gain(gain);
}

}  // namespace

// Builds the table on the first call and hands out the same one afterwards, so the reference stays
// valid until the program ends. Nothing is checked here; Render does that, and the tool stops at
// the first row it refuses, before any file is written.
const std::vector<SoundRecipe> &Catalogue() {
    // Gains count only against the other layers of a row, since Render scales the mix to the row's
    // peak. Noise depends on the row's seed and the layer's place in the list, so moving a layer
    // changes its noise. A one-shot layer that overruns the sound is cut off, so start plus length
    // has to fit: BossDeath's last Boom starts at 1.3 s, lasts 1.3 s and ends right at 2.6 s. File
    // names must differ, or a later row overwrites an earlier one.
    static const std::vector<SoundRecipe> rows = {
        // Weapons of the ship.
        {"Sounds/MachineGun.wav", 11, 0.10f, Once, 0.80f,
         {Tone(Noise, 30000, 8000).Fall(3).Low(6000, 700), Thump(0, 0.07f, 240, 0.9f),
          Tone(Square, 1300, 400).Len(0.02f).Fall(2).Gain(0.25f)}},
        {"Sounds/Minigun.wav", 12, 0.06f, Once, 0.60f,
         {Tone(Noise, 40000, 20000).Len(0.03f).Fall(4).High(1500, 1500), Thump(0, 0.035f, 420, 0.5f),
          Tone(Noise, 40000, 20000).At(0.028f).Len(0.03f).Fall(4).Band(3500, 2500, 1.2f).Gain(0.7f)}},
        {"Sounds/Rocket.wav", 13, 0.75f, Once, 0.80f,
         {Thump(0, 0.16f, 190, 1.0f), Tone(Noise, 44100, 44100).Attack(0.04f).Fall(1.6f).Band(700, 3200, 1.5f).Gain(0.8f),
          Tone(Noise, 44100, 44100).Attack(0.10f).Fall(1.0f).High(5000, 7000).Gain(0.35f)}},
        {"Sounds/Laser.wav", 14, 0.24f, Once, 0.70f,
         {Tone(Square, 2600, 330).Fall(1.5f).Low(9000, 1800).Q(2.5f), Tone(Sine, 1900, 240).Wobble(35, 0.04f).Gain(0.6f)}},
        {"Sounds/BombDrop.wav", 15, 0.45f, Once, 0.75f,
         {Tone(Noise, 44100, 44100).Len(0.05f).Fall(3).Band(650, 500, 2), Thump(0, 0.14f, 320, 0.8f),
          Tone(Sine, 1500, 650).At(0.04f).Attack(0.05f).Fall(1.2f).Gain(0.22f)}},

        // Enemy fire.
        {"Sounds/EnemyShot.wav", 21, 0.14f, Once, 0.65f,
         {Tone(Tri, 1500, 420).Fall(2), Tone(Noise, 20000, 6000).Len(0.04f).Fall(3).Low(3500, 1200).Gain(0.4f)}},
        {"Sounds/EnemyRocket.wav", 22, 0.60f, Once, 0.75f,
         {Thump(0, 0.16f, 150, 1.0f), Tone(Noise, 44100, 44100).Attack(0.04f).Fall(1.5f).Band(500, 1800, 1.5f).Gain(0.7f)}},

        // Hits: a wall, the ship's shield, the ship's bare hull, an enemy's hull, a rock.
        {"Sounds/HitWall.wav", 31, 0.14f, Once, 0.60f,
         {Tone(Noise, 44100, 44100).Len(0.06f).Fall(3).High(2500, 3500), Tone(Sine, 3100, 2300).Fall(2).Gain(0.3f)}},
        {"Sounds/HitShield.wav", 32, 0.28f, Once, 0.65f,
         {Tone(Sine, 600, 1300).Wobble(45, 0.25f).Fall(1.5f),
          Tone(Square, 1200, 2600).Fall(2).Low(4000, 2500).Gain(0.25f)}},
        {"Sounds/HitHull.wav", 33, 0.30f, Once, 0.85f,
         {Tone(Noise, 12000, 3000).Fall(2).Low(2800, 350).Drive(0.5f), Thump(0, 0.22f, 130, 0.9f),
          Tone(Saw, 210, 140).Len(0.12f).Fall(2).Low(1500, 400).Gain(0.4f)}},
        {"Sounds/HitMetal.wav", 34, 0.12f, Once, 0.55f,
         {Tone(Square, 720, 660).Fall(3).Band(1600, 1400, 4), Tone(Noise, 44100, 44100).Len(0.04f).Fall(3).Band(3200, 3000, 2).Gain(0.6f)}},
        {"Sounds/HitRock.wav", 35, 0.14f, Once, 0.60f,
         {Tone(Noise, 8000, 2000).Fall(2).Low(1300, 300), Thump(0, 0.1f, 170, 0.8f)}},

        // Blasts and deaths, by size.
        {"Sounds/Blast.wav", 41, 1.0f, Once, 0.90f, {Boom(0, 1.0f, 3200, 1.0f), Thump(0, 0.6f, 95, 1.0f)}},
        {"Sounds/BigBlast.wav", 42, 1.6f, Once, 0.95f,
         {Boom(0, 1.6f, 2600, 1.0f), Thump(0, 1.0f, 75, 1.1f), Boom(0.18f, 0.9f, 1600, 0.5f),
          Tone(Noise, 3000, 400).At(0.05f).Len(1.2f).Fall(1.2f).High(1500, 800).Gain(0.2f)}},
        {"Sounds/DroneDeath.wav", 43, 0.50f, Once, 0.80f,
         {Boom(0, 0.45f, 5000, 0.9f), Thump(0, 0.25f, 210, 0.8f), Tone(Square, 620, 90).Len(0.22f).Fall(2).Low(3000, 500).Gain(0.3f)}},
        {"Sounds/EnemyDeath.wav", 44, 0.85f, Once, 0.85f,
         {Boom(0, 0.85f, 4000, 1.0f), Thump(0, 0.5f, 130, 1.0f), Boom(0.09f, 0.4f, 2500, 0.4f)}},
        {"Sounds/BossDeath.wav", 45, 2.6f, Once, 0.95f,
         {Boom(0, 0.9f, 3500, 1.0f), Thump(0, 0.6f, 110, 1.0f), Boom(0.35f, 0.8f, 3000, 0.8f), Thump(0.35f, 0.5f, 90, 0.8f),
          Boom(0.8f, 1.0f, 2800, 0.9f), Thump(1.3f, 1.0f, 70, 1.2f), Boom(1.3f, 1.3f, 2200, 1.0f),
          Tone(Noise, 2000, 300).Attack(0.2f).Fall(1.2f).Low(500, 80).Gain(0.7f)}},
        {"Sounds/ShipDeath.wav", 46, 1.5f, Once, 0.95f,
         {Boom(0, 1.4f, 3500, 1.0f), Thump(0, 0.8f, 100, 1.0f), Tone(Saw, 820, 55).Len(1.2f).Fall(1.3f).Low(3000, 300).Gain(0.35f)}},
        {"Sounds/AsteroidBreak.wav", 47, 0.75f, Once, 0.80f,
         {Tone(Noise, 2200, 250).Fall(1.5f).Low(1600, 200).Drive(0.3f), Thump(0, 0.12f, 150, 0.8f),
          Thump(0.08f, 0.12f, 125, 0.6f), Thump(0.18f, 0.14f, 100, 0.5f)}},

        // The world: a gate starting and its motor, the engine, the low-hull warning.
        {"Sounds/Gate.wav", 51, 0.60f, Once, 0.75f,
         {Tone(Noise, 44100, 44100).Len(0.08f).Fall(3).Band(420, 380, 2), Thump(0, 0.16f, 90, 1.0f),
          Tone(Saw, 52, 68).At(0.05f).Attack(0.12f).Fall(1.2f).Low(700, 500).Gain(0.45f)}},
        {"Sounds/GateMotor.wav", 52, 1.0f, Loop, 0.60f,
         {Tone(Saw, 60, 60).Hold().Attack(0).Low(520, 520), Tone(Noise, 44100, 44100).Hold().Attack(0).Band(320, 320, 2).Gain(0.6f),
          Tone(Square, 120, 120).Hold().Attack(0).Low(300, 300).Pulse(6).Gain(0.2f)}},
        {"Sounds/Engine.wav", 53, 1.5f, Loop, 0.70f,
         {Tone(Noise, 44100, 44100).Hold().Attack(0).Low(420, 420).Gain(1.4f), Tone(Saw, 47, 47).Hold().Attack(0).Low(260, 260).Gain(0.5f),
          Tone(Noise, 44100, 44100).Hold().Attack(0).Band(1900, 1900, 1.2f).Wobble(0.7f, 0).Gain(0.18f)}},
        {"Sounds/LowHull.wav", 54, 1.0f, Loop, 0.55f,
         {Tone(Square, 880, 880).Len(0.12f).Hold().Low(3500, 3500), Tone(Square, 660, 660).At(0.18f).Len(0.12f).Hold().Low(3500, 3500)}},

        // Menus and the ends of a mission.
        {"Sounds/MenuMove.wav", 61, 0.05f, Once, 0.45f,
         {Tone(Sine, 1320, 1250).Fall(2), Tone(Tri, 2640, 2500).Len(0.02f).Fall(2).Gain(0.3f)}},
        {"Sounds/MenuChoose.wav", 62, 0.18f, Once, 0.55f,
         {Tone(Tri, 660, 660).Len(0.08f).Fall(1.5f), Tone(Tri, 990, 990).At(0.06f).Len(0.12f).Fall(1.5f)}},
        {"Sounds/Purchase.wav", 63, 0.55f, Once, 0.60f,
         {Tone(Noise, 44100, 44100).Len(0.05f).Fall(3).High(5000, 5000).Gain(0.6f), Tone(Sine, 1568, 1568).At(0.04f).Len(0.3f).Fall(1.5f),
          Tone(Sine, 2093, 2093).At(0.10f).Len(0.35f).Fall(1.5f), Tone(Sine, 2637, 2637).At(0.16f).Len(0.38f).Fall(1.5f).Gain(0.8f)}},
        {"Sounds/Refused.wav", 64, 0.38f, Once, 0.55f,
         {Tone(Square, 185, 180).Len(0.13f).Hold().Low(1400, 1400), Tone(Square, 140, 135).At(0.17f).Len(0.2f).Fall(0.7f).Low(1200, 1200)}},
        {"Sounds/MissionComplete.wav", 65, 1.1f, Once, 0.60f,
         {Tone(Tri, 523, 523).Len(0.14f).Fall(1), Tone(Tri, 659, 659).At(0.12f).Len(0.14f).Fall(1),
          Tone(Tri, 784, 784).At(0.24f).Len(0.14f).Fall(1), Tone(Tri, 1047, 1047).At(0.36f).Len(0.7f).Fall(1.2f).Wobble(6, 0.006f),
          Tone(Sine, 262, 262).At(0.36f).Len(0.7f).Fall(1.2f).Gain(0.5f)}},
        {"Sounds/Destroyed.wav", 66, 1.3f, Once, 0.60f,
         {Tone(Square, 392, 392).Len(0.2f).Fall(0.8f).Low(1800, 1200), Tone(Square, 370, 370).At(0.22f).Len(0.2f).Fall(0.8f).Low(1800, 1200),
          Tone(Square, 349, 349).At(0.44f).Len(0.2f).Fall(0.8f).Low(1800, 1200),
          Tone(Square, 262, 250).At(0.66f).Len(0.64f).Fall(1.3f).Low(1600, 500).Wobble(5, 0.01f)}},
    };
    return rows;
}

}  // namespace sounds
