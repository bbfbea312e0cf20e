// The particle ring: emission counts and fans, the ring's wrap, fading by the
// clock, and drawing into the back buffer and the light buffer.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "game/effects/particles.h"
#include "game/render/lights.h"
#include "game/render/vexel_binding.h"
#include "game/core/frame_clock.h"
#include "game/core/input.h"
#include "game/render/camera.h"
#include "game/render/images.h"
#include "game/render/back_buffer.h"
#include "game/sim/level_state.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "world_fixture.h"

using namespace starvane;

namespace {

// Twelve hours in ticks. The end times below are compared with this reading plus the lifetime, so
// the clock has to stand here when an emitter runs.
constexpr int64_t kNoon = 43200 * platform::kTicksPerSecond;
constexpr double kPi = 3.14159265358979;

class ParticleTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::FreshWorld(3);
        // A step left over from an earlier test would move the particles; tests that need movement
        // set their own.
        FrameDelta = 0;
        // Distinct picture numbers, so the picture choice shows.
        for (int i = 0; i < 11; ++i) ParticleImages[i] = static_cast<int16_t>(100 + i);
    }
    static void At(int64_t ticks) { headless::SetClock(ticks, 0); }
    // Length of the velocity vector, so a speed can be checked apart from the random direction.
    static double Speed(const Particle &p) { return std::hypot(p.vx, p.vy); }
    static double Seconds(int64_t ticks) { return double(ticks) / platform::kTicksPerSecond; }
};

struct EmitterCase {
    const char *name;
    std::function<void()> emit;  // at (7, 9)
    // Number of particles expected, not the argument passed: trail and smoke emit one more than
    // their count, so 2 gives 3 and 1 gives 2.
    int count;
    double minSpeed, maxSpeed, minLife, maxLife;
    int firstImage, lastImage;  // entries of ParticleImages
    // True expects ParticleImages[3], which is 103 here; false expects image 0.
    bool glow;
    // Every particle's direction lies in the half-open fan [from, from + width).
    double from, width;
};

TEST_F(ParticleTest, EachEmitterFillsItsCountWithItsSpeedsLifetimesPicturesAndFan) {
    // The spark emitters take the middle of the fan and its full width: 1 and 0.5 give [0.75,
    // 1.25), and -1 and 2 give [-2, 0). A trail facing up covers [-pi, 0), the upper half of the
    // screen, because negative vy points up.
    const EmitterCase cases[] = {
        // Trail and smoke fan around the facing's direction: pi/2 faces up.
        {"trail", [] { SpawnTrail(7, 9, 2, float(kPi / 2)); }, 3, 20, 20, 0.3, 0.55, 8, 10, false, -kPi, kPi},
        {"smoke", [] { SpawnSmoke(7, 9, 1, 0); }, 2, 50, 50, 0.5, 1.0, 4, 4, false, -kPi / 2, kPi},
        {"explosion", [] { SpawnExplosion(7, 9); }, 31, 100, 200, 0.1, 0.6, 0, 2, true, 0, 2 * kPi},
        {"shield sparks", [] { SpawnShieldSparks(7, 9, 100, 1, 0.5f); }, 6, 100, 150, 0.2, 0.3, 5, 7, true,
         0.75, 0.5},
        {"sparks", [] { SpawnSparks(7, 9, 200, -1, 2); }, 16, 150, 250, 0.2, 0.3, 0, 2, true, -2, 2},
    };
    for (const EmitterCase &c : cases) {
        SCOPED_TRACE(c.name);
        test::ClearParticles();
        // The ring has 201 slots, as the wrap test below works out. From 195 the explosion's 31
        // particles end at 226 % 201 = 25, and the shield's 6 end exactly on 0.
        World.NextParticle = 195;  // across the wrap
        c.emit();
        EXPECT_EQ(World.NextParticle, (195 + c.count) % kParticleCount);
        int alive = 0;
        for (const Particle &p : World.Particles) alive += p.alive;
        EXPECT_EQ(alive, c.count);
        // Reading the slots in order from the old cursor also proves that the burst was written
        // without gaps.
        for (int k = 0; k < c.count; ++k) {
            const Particle &p = World.Particles[(195 + k) % kParticleCount];
            ASSERT_TRUE(p.alive);
            EXPECT_EQ(p.x, 7);
            EXPECT_EQ(p.y, 9);
            EXPECT_EQ(p.brightness, 1);
            EXPECT_GE(Speed(p), c.minSpeed - 1e-3);
            EXPECT_LE(Speed(p), c.maxSpeed + 1e-3);
            EXPECT_GE(Seconds(p.lifetime), c.minLife - 1e-4);
            EXPECT_LE(Seconds(p.lifetime), c.maxLife + 1e-4);
            // Exact, not approximate: the end time is the emission time plus the stored lifetime,
            // both in whole ticks.
            EXPECT_EQ(p.endTime, kNoon + p.lifetime);
            EXPECT_GE(p.image, 100 + c.firstImage);
            EXPECT_LE(p.image, 100 + c.lastImage);
            EXPECT_EQ(p.glowImage, c.glow ? 103 : 0);
            // The direction, brought into the fan's turn.
            double theta = std::atan2(p.vy, p.vx) - c.from;
            // Brings the angle into [0, 2*pi), so one upper bound checks both ends of the fan.
            // With from = -2, a direction of -1 becomes 1 and passes a width of 2, while -3
            // becomes about 5.28 and fails.
            theta -= 2 * kPi * std::floor(theta / (2 * kPi));
            EXPECT_LE(theta, c.width + 1e-4);
        }
    }
}

TEST_F(ParticleTest, TheMiddlePictureComesUpAboutHalfOfTheTime) {
    int seen[3] = {};
    for (int burst = 0; burst < 200; ++burst) {
        test::ClearParticles();
        // A count of 9 emits ten particles. Reading slots 0 to 9 below relies on ClearParticles
        // having put the cursor back to 0.
        SpawnTrail(0, 0, 9, 0);
        // The trail uses entries 8 to 10, numbered 108 to 110 by SetUp, so the index runs from 0
        // to 2.
        for (int k = 0; k < 10; ++k) ++seen[World.Particles[k].image - 108];
    }
    // A 1:2:1 split, as rounding an even spread over [0, 2] would give. With 2000 samples, 0.05 is
    // more than four standard deviations, so chance alone should hardly fail it.
    EXPECT_NEAR(seen[1] / 2000.0, 0.5, 0.05);
    EXPECT_NEAR(seen[0] / 2000.0, 0.25, 0.05);
    EXPECT_NEAR(seen[2] / 2000.0, 0.25, 0.05);
}

TEST_F(ParticleTest, TheRingWrapsAndOverwritesItsOldestLiveSlots) {
    for (int i = 0; i < 6; ++i) SpawnExplosion(0, 0);  // 186 particles
    SpawnSparks(0, 0, 100, 0, 1);                        // 186 ... 201, wrapping to 0
    // 186 + 16 = 202, and 202 % 201 = 1: the last spark went into slot 0.
    EXPECT_EQ(World.NextParticle, 1);
    SpawnSmoke(5, 5, 1, 0);  // the oldest two slots, still alive
    EXPECT_EQ(World.NextParticle, 3);
    for (int slot : {1, 2}) {
        EXPECT_EQ(World.Particles[slot].x, 5);
        EXPECT_NEAR(Speed(World.Particles[slot]), 50, 1e-3);
    }
    EXPECT_EQ(World.Particles[0].image >= 100 && World.Particles[0].image <= 102, true);  // a spark of the wrap
    // Slot 3 is the first one the smoke did not reach; its speed is still in the explosion's range
    // of 100 to 200.
    EXPECT_NEAR(Speed(World.Particles[3]), 150, 50);                                 // the first explosion's
    for (const Particle &p : World.Particles) EXPECT_TRUE(p.alive);
}

TEST_F(ParticleTest, TheCursorStaysInsideTheRingAndAnEmptyBurstLeavesItWhereItIs) {
    World.NextParticle = kParticleCount - 2;
    SpawnSmoke(0, 0, 1, 0);  // the last two slots
    EXPECT_EQ(World.NextParticle, 0);
    // A count of -1 means zero particles. Lower counts must also emit nothing; added to the
    // cursor, they would make it negative and index outside the ring.
    for (int16_t count : {int16_t(-1), int16_t(-2), int16_t(-30000)}) {
        SpawnSmoke(0, 0, count, 0);
        SpawnTrail(0, 0, count, 0);
        EXPECT_EQ(World.NextParticle, 0) << count;
    }
    int alive = 0;
    for (const Particle &p : World.Particles) alive += p.alive;
    // The two smoke particles from the start of the test are still the only ones.
    EXPECT_EQ(alive, 2);
}

TEST_F(ParticleTest, ABurstLargerThanTheRingOverwritesItsOwnFirstParticles) {
    SpawnSmoke(1, 1, 250, 0);  // 251 particles
    // 251 particles pass over 201 slots once and then reuse the first 50, so the cursor stops at
    // 50.
    EXPECT_EQ(World.NextParticle, 251 - kParticleCount);
    for (const Particle &p : World.Particles) EXPECT_TRUE(p.alive);
}

TEST_F(ParticleTest, BrightnessFadesWithTheClockAndTheParticleDiesAfterItsEnd) {
    SpawnSmoke(0, 0, 0, 0);  // one particle in slot 0
    Particle &p = World.Particles[0];
    const int64_t life = p.lifetime;
    EXPECT_EQ(p.brightness, 1);  // until its first update

    FrameDelta = platform::kTicksPerSecond / 10;
    At(kNoon + life / 4);
    UpdateParticles();
    EXPECT_TRUE(p.alive);
    // Brightness is 255 times the share of life left, about 191 after a quarter. Writing life -
    // life / 4 repeats the whole-tick truncation of the clock setting above.
    EXPECT_NEAR(p.brightness, 255.0 * double(life - life / 4) / double(life), 1e-3);
    const float x1 = p.x;
    EXPECT_NEAR(x1, p.vx * 0.1, 1e-4);

    // A held world does not update: the brightness stays.
    const float held = p.brightness;
    // The clock moves but UpdateParticles is not called: brightness is a stored value, not one
    // worked out when read.
    At(kNoon + life / 2);
    EXPECT_EQ(p.brightness, held);

    // The comparison with the end time is strict, so the particle lives through this tick with
    // brightness 0 and dies on the next.
    At(kNoon + life);  // the end time itself has not passed yet
    UpdateParticles();
    EXPECT_TRUE(p.alive);
    EXPECT_NEAR(p.brightness, 0, 1e-6);

    At(kNoon + life + 1);
    UpdateParticles();
    EXPECT_FALSE(p.alive);
    // Two more updates of 0.1 s have run since x1 was read, including the one that ended the
    // particle.
    EXPECT_NEAR(p.x, x1 + 2 * p.vx * 0.1, 1e-3);  // it still moved in its last update
}

TEST_F(ParticleTest, ALiveParticleIsDrawnFadedAtItsPositionAndItsGlowAtMinusTen) {
    vexel::SetLibraryDir(STARVANE_TEST_VEXEL_DIR);
    ResetImages();
    BackBuffer.Init(800, 600, BlendMode::Default);
    LightBuffer.Init(800, 600, BlendMode::Paint);
    const int16_t picture = AddImage(), glow = AddImage();
    Images[size_t(picture)].Init(2, 2, BlendMode::AlphaBlend);
    Images[size_t(picture)].ClearBuffer(0xFFFFFFFF);
    Images[size_t(glow)].Init(20, 20, BlendMode::AlphaBlend);
    // Each channel, alpha included, is 0x10, so adding it to the light buffer's 0x80 gives 0x90.
    Images[size_t(glow)].ClearBuffer(0x10101010);

    SpawnExplosion(100, 50);
    Particle &p = World.Particles[0];
    // Leaves one of the explosion's 31 particles, so the pixels checked below come from slot 0
    // alone.
    for (int k = 1; k < 31; ++k) World.Particles[k].alive = false;
    p.image = picture;
    p.glowImage = glow;
    p.brightness = 128;
    // The camera offset is added to the world position: 100 + 30 = 130 and 50 - 20 = 30. The glow
    // starts ten less on both axes, at (120, 20).
    CameraX = 30;
    CameraY = -20;
    BackBuffer.ClearBuffer(0xFF000000);
    LightBuffer.ClearBuffer(0x80808080);
    DrawParticles();

    // Picture's top-left at the screen position, blended by 128/256.
    const uint32_t lit = BackBuffer.GetPixel(130, 30);
    EXPECT_NEAR(double(lit & 0xFF), 128, 1) << std::hex << lit;
    EXPECT_EQ(BackBuffer.GetPixel(131, 31), lit);
    // The pixels just left and right of the two-pixel picture must keep the background.
    EXPECT_EQ(BackBuffer.GetPixel(129, 30), 0xFF000000u);
    EXPECT_EQ(BackBuffer.GetPixel(132, 30), 0xFF000000u);
    // The glow is added, saturating, over (120, 20) .. (139, 39).
    EXPECT_EQ(LightBuffer.GetPixel(120, 20), 0x90909090u);
    EXPECT_EQ(LightBuffer.GetPixel(139, 39), 0x90909090u);
    // One pixel outside the glow on either side, so its 20-pixel width is checked as well as its
    // position.
    EXPECT_EQ(LightBuffer.GetPixel(119, 20), 0x80808080u);
    EXPECT_EQ(LightBuffer.GetPixel(140, 39), 0x80808080u);
}

}  // namespace
