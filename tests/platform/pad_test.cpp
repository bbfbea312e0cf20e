// The game pad's mapping, and the script and replay lines that carry it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/input_script.h"
#include "platform/pad.h"

namespace {

namespace pad = platform::pad;
using platform::Event;
using platform::EventType;

// "+87 -38 mouse 520,300": what a series of events did.
std::string Describe(const std::vector<Event> &events) {
    // Words are joined by single spaces in the order the events came, so a test checks order as
    // well as content. Mouse positions are rounded to whole pixels, which hides float error in the
    // aim; an event of another type shows as "?" and fails the comparison.
    std::string out;
    for (const Event &e : events) {
        if (!out.empty()) out += ' ';
        const std::string key = std::to_string(e.key);
        if (e.type == EventType::KeyDown) out.append("+").append(key);
        else if (e.type == EventType::KeyUp) out.append("-").append(key);
        else if (e.type == EventType::MouseMove)
            out.append("mouse ").append(std::to_string(std::lround(e.x))).append(",").append(
                std::to_string(std::lround(e.y)));
        else out += "?";
    }
    return out;
}

// W, A, S and D as a left stick position holds them, from a neutral pad.
std::string StickKeys(float x, float y) {
    // The pad's state outlives a call, so without the reset a key held from the previous case
    // would give no new press here and would be missing from the result.
    pad::Reset(800, 600);
    std::vector<Event> out;
    pad::SetAxis(pad::Axis::LeftX, x, out);
    pad::SetAxis(pad::Axis::LeftY, y, out);
    bool held[256] = {};
    // The last event of a key wins: one pressed by the first axis and let go when the second moves
    // the stick's angle ends as not held. The mask keeps the index inside the array.
    for (const Event &e : out) held[e.key & 255] = e.type == EventType::KeyDown;
    std::string keys;
    // Keys are listed in this fixed order, not in the order pressed: for (0.7, -0.7) D is pressed
    // first, yet the result is "WD".
    for (char k : std::string("WASD"))
        if (held[static_cast<int>(k)]) keys += k;
    return keys;
}

TEST(PadSticks, TheLeftStickGivesTheKeysTheKeyboardGivesWithADeadZone) {
    // Negative y is up. The angle decides between one key and two: (1, -0.3) is 16.7 degrees off
    // the x axis and gives D alone, (1, -0.5) is 26.6 degrees off and adds W.
    const struct { float x, y; const char *keys; } cases[] = {
        {0, 0, ""},          {0.2f, 0.2f, ""},     // inside the dead zone
        {0.29f, 0, ""},      {0.31f, 0, "D"},
        {1, 0, "D"},         {-1, 0, "A"},         {0, -1, "W"},  {0, 1, "S"},
        {0.7f, -0.7f, "WD"}, {-0.7f, 0.7f, "AS"},  // diagonals: two keys
        {1, -0.3f, "D"},     {1, -0.5f, "WD"},     // 22.5 degrees parts straight from diagonal
        {-0.3f, -1, "W"},    {-0.45f, -1, "WA"},
        {2, 0, "D"},                               // clamped, still one key
    };
    for (const auto &c : cases) EXPECT_EQ(StickKeys(c.x, c.y), c.keys) << c.x << ", " << c.y;
}

TEST(PadSticks, KeysChangeOnlyWhereTheStickCrossesALineAndComeWithTheArrows) {
    pad::Reset(800, 600);
    std::vector<Event> out;
    // One stick direction presses two keys, the letter and the arrow: 87 is W and 38 its arrow.
    pad::SetAxis(pad::Axis::LeftY, -0.9f, out);
    EXPECT_EQ(Describe(out), "+87 +38");
    out.clear();
    pad::SetAxis(pad::Axis::LeftY, -0.6f, out);  // still up: nothing new
    EXPECT_EQ(Describe(out), "");
    // The stick now stands at (0.6, -0.6), a diagonal. W and its arrow stay held, so only D and
    // its arrow are reported.
    pad::SetAxis(pad::Axis::LeftX, 0.6f, out);  // up and right
    EXPECT_EQ(Describe(out), "+68 +39");
    out.clear();
    // With y back at 0 the stick points straight right at (0.6, 0): the up pair is let go, and the
    // right pair stays held without a second press.
    pad::SetAxis(pad::Axis::LeftY, 0, out);
    EXPECT_EQ(Describe(out), "-87 -38");
    out.clear();
    pad::SetAxis(pad::Axis::LeftX, 0.1f, out);
    EXPECT_EQ(Describe(out), "-68 -39");
}

TEST(PadButtons, TheDpadAndTheFaceButtonsAreTheMenuKeys) {
    const struct { pad::Button button; const char *down, *up; } cases[] = {
        {pad::Button::DpadUp, "+38", "-38"},      {pad::Button::DpadDown, "+40", "-40"},
        {pad::Button::DpadLeft, "+37", "-37"},    {pad::Button::DpadRight, "+39", "-39"},
        {pad::Button::A, "+13", "-13"},           {pad::Button::B, "+27", "-27"},
        {pad::Button::Start, "+27", "-27"},       {pad::Button::X, "", ""},
        {pad::Button::LeftShoulder, "", ""},      {pad::Button::RightShoulder, "", ""},
    };
    // Press and release go to separate lists, so that a key sent at the wrong moment shows.
    // Buttons with empty strings must send nothing either way.
    for (const auto &c : cases) {
        pad::Reset(800, 600);
        std::vector<Event> down, up;
        pad::SetButton(c.button, true, down);
        pad::SetButton(c.button, false, up);
        EXPECT_EQ(Describe(down), c.down) << pad::ButtonName(c.button);
        EXPECT_EQ(Describe(up), c.up) << pad::ButtonName(c.button);
    }
    // Two sources of one key: it is let go when the last one is.
    pad::Reset(800, 600);
    std::vector<Event> out;
    // B and Start both stand for key 27. The second press adds no event, and letting B go adds
    // none while Start still holds the key.
    pad::SetButton(pad::Button::B, true, out);
    pad::SetButton(pad::Button::Start, true, out);
    pad::SetButton(pad::Button::B, false, out);
    EXPECT_EQ(Describe(out), "+27");
    pad::SetButton(pad::Button::Start, false, out);
    EXPECT_EQ(Describe(out), "+27 -27");
    // The same sharing holds between stick and d-pad. Stick down sends 83 and 40; the d-pad then
    // adds nothing, as 40 is already down. Centring the stick lets go of 83 alone, because the
    // d-pad still holds 40.
    pad::SetAxis(pad::Axis::LeftY, 1, out);
    pad::SetButton(pad::Button::DpadDown, true, out);
    pad::SetAxis(pad::Axis::LeftY, 0, out);
    EXPECT_EQ(Describe(out), "+27 -27 +83 +40 -83");
}

TEST(PadFire, TriggersAndTheRightShoulderFireAndAShortPressIsSeenOnce) {
    pad::Reset(800, 600);
    std::vector<Event> out;
    EXPECT_FALSE(pad::SampleFire());
    // Fire is polled with SampleFire rather than sent as an event. The trigger's threshold lies
    // between 0.4, which does not fire, and 0.8, which does.
    pad::SetAxis(pad::Axis::RightTrigger, 0.4f, out);
    EXPECT_FALSE(pad::SampleFire());
    pad::SetAxis(pad::Axis::RightTrigger, 0.8f, out);
    EXPECT_TRUE(pad::SampleFire());
    EXPECT_TRUE(pad::SampleFire());  // held
    pad::SetAxis(pad::Axis::RightTrigger, 0, out);
    EXPECT_FALSE(pad::SampleFire());
    pad::SetAxis(pad::Axis::LeftTrigger, 1, out);  // pressed and let go between two samples
    pad::SetAxis(pad::Axis::LeftTrigger, 0, out);
    // The press is remembered until a sample reads it, so a tap shorter than a step still fires.
    // That sample uses it up, and the next one is false.
    EXPECT_TRUE(pad::SampleFire());
    EXPECT_FALSE(pad::SampleFire());
    pad::SetButton(pad::Button::RightShoulder, true, out);
    EXPECT_TRUE(pad::SampleFire());
    pad::SetButton(pad::Button::RightShoulder, false, out);
    EXPECT_FALSE(pad::SampleFire());
    EXPECT_EQ(Describe(out), "");  // no key
}

TEST(PadAim, TheRightStickPutsTheAimOnACircleAroundTheShipUntilTheMouseMoves) {
    pad::Reset(800, 600);
    std::vector<Event> out;
    // SetAxis and SetCentre only store values here; the aim is worked out in EndStep, which sends
    // a mouse move when the aimed point has changed.
    pad::EndStep(out);
    EXPECT_EQ(Describe(out), "");  // the mouse aims until the stick moves
    pad::SetAxis(pad::Axis::RightX, 0.2f, out);
    pad::EndStep(out);
    EXPECT_EQ(Describe(out), "");  // inside the dead zone
    // Only the direction counts, not how far the stick is pushed: at half deflection the aim is
    // still the full 120 px away, at 400 + 120 = 520.
    pad::SetAxis(pad::Axis::RightX, 0.5f, out);
    pad::EndStep(out);
    EXPECT_EQ(Describe(out), "mouse 520,300");  // the middle of the frame without a ship
    out.clear();
    pad::EndStep(out);
    EXPECT_EQ(Describe(out), "");  // nothing moved
    pad::SetCentre(100, 200);
    pad::EndStep(out);
    EXPECT_EQ(Describe(out), "mouse 220,200");  // the ship moved: the aim goes with it
    out.clear();
    // (-0.6, 0.8) has length 1, so the offset from the ship at (100, 200) is (-72, 96), which
    // gives (28, 296).
    pad::SetAxis(pad::Axis::RightX, -0.6f, out);
    pad::SetAxis(pad::Axis::RightY, 0.8f, out);
    pad::EndStep(out);
    EXPECT_EQ(Describe(out), "mouse 28,296");  // 120 px along (-0.6, 0.8)
    out.clear();
    pad::SetAxis(pad::Axis::RightX, 0, out);  // let go: one axis, then the other, in one step
    pad::SetAxis(pad::Axis::RightY, 0, out);
    // The centre moves so that there is something to report. Between the two axis calls the stick
    // stood at (0, 0.8), straight down; that must not become the kept direction, so the result is
    // 400 - 72 and 300 + 96.
    pad::SetCentre(400, 300);
    pad::EndStep(out);
    EXPECT_EQ(Describe(out), "mouse 328,396");  // the way it last pointed
    out.clear();
    pad::MouseMoved();
    EXPECT_FALSE(pad::PadAims());
    // The ship moves again because a still one would give no event even if the pad were still
    // aiming.
    pad::SetCentre(500, 300);
    pad::EndStep(out);
    EXPECT_EQ(Describe(out), "");  // the mouse aims now
    pad::SetAxis(pad::Axis::RightY, -1, out);
    pad::EndStep(out);
    EXPECT_EQ(Describe(out), "mouse 500,180");  // until the stick moves again
}

// ------------------------------------------------------------ script lines

TEST(PadScript, PadLinesParseAndWrongOnesSayWhatIsExpected) {
    std::vector<headless::ScriptedInput> in;
    std::string error;
    ASSERT_TRUE(headless::ParseScript("3 pad button dpdown down\n4 pad axis lefty -0.75\n"
                                      "5 pad axis righttrigger 1\n6 clock 43200.0123\n",
                                      in, error))
        << error;
    // The entries are indexed below, so a wrong count has to end the test here.
    ASSERT_EQ(in.size(), 4u);
    EXPECT_EQ(in[0].kind, headless::ScriptedInput::Kind::PadButton);
    EXPECT_EQ(in[0].padButton, pad::Button::DpadDown);
    EXPECT_TRUE(in[0].down);
    EXPECT_EQ(in[1].padAxis, pad::Axis::LeftY);
    EXPECT_EQ(in[1].value, -0.75f);
    EXPECT_EQ(in[2].padAxis, pad::Axis::RightTrigger);
    EXPECT_EQ(in[3].kind, headless::ScriptedInput::Kind::Clock);
    // A tick is a ten-thousandth of a second: 43200.0123 s is 432000123 ticks. This is why a clock
    // value with five decimals is refused below.
    EXPECT_EQ(in[3].ticks, 432000123);
    // Sticks take -1 to 1 and triggers 0 to 1. A value out of range gets its own message, while
    // "nan" is treated as not being a number at all.
    const struct { const char *line, *error; } bad[] = {
        {"1 pad button z down", "line 1: expected: F pad button NAME down|up"},
        {"1 pad button a pressed", "line 1: expected: F pad button NAME down|up"},
        {"1 pad axis leftx", "line 1: expected: F pad axis NAME VALUE"},
        {"1 pad axis leftx 1.5", "line 1: the value of leftx is from -1 to 1"},
        {"1 pad axis lefttrigger -0.5", "line 1: the value of lefttrigger is from 0 to 1"},
        {"1 pad axis rightx nan", "line 1: expected: F pad axis NAME VALUE"},
        {"1 pad wiggle", "line 1: expected: F pad button NAME down|up, or F pad axis NAME VALUE"},
        {"1 clock 12.34567", "line 1: expected: F clock S"},
        {"1 clock -1", "line 1: expected: F clock S"},
        {"1 seed 5", "line 1: unknown entry 'seed'"},  // a replay's line, not a script's
    };
    for (const auto &c : bad) {
        EXPECT_FALSE(headless::ParseScript(c.line, in, error)) << c.line;
        // Finding the text at position 0 makes this a prefix check, so a message may go on after
        // the part given in the table.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.line << ": " << error;
    }
}

TEST(PadScript, EveryLineTheWindowRecordsReadsBackAsTheSameInput) {
    std::vector<headless::ScriptedInput> inputs;
    auto add = [&](headless::ScriptedInput in) { inputs.push_back(in); };
    headless::ScriptedInput in;
    in.frame = 7;
    in.event.type = EventType::KeyDown;
    in.event.key = 76;
    in.event.mods = platform::ModAlt | platform::ModShift;
    add(in);
    // A fresh event drops the key and modifiers of the one before, which a mouse line does not
    // carry and could not read back.
    in.event = Event();
    in.event.type = EventType::MouseMove;
    in.event.x = 0.1f + 399.0f;  // a float with no short decimal
    in.event.y = 1.0f / 3.0f;
    add(in);
    for (int16_t raw : {int16_t(-32768), int16_t(-1), int16_t(12345), int16_t(32767)}) {
        in = headless::ScriptedInput();
        in.frame = 9;
        in.kind = headless::ScriptedInput::Kind::PadAxis;
        in.padAxis = pad::Axis::RightY;
        // A raw axis value of -32768 divided by 32767 is slightly below -1, which the parser would
        // refuse, so it is clamped. The other quotients must survive the text form exactly.
        in.value = std::fmax(static_cast<float>(raw) / 32767.0f, -1.0f);
        add(in);
    }
    in = headless::ScriptedInput();
    in.kind = headless::ScriptedInput::Kind::PadButton;
    in.padButton = pad::Button::RightShoulder;
    add(in);
    in = headless::ScriptedInput();
    in.kind = headless::ScriptedInput::Kind::ButtonDown;
    in.button = headless::Button::Right;
    add(in);
    // These cover zero, a whole second, a fraction with leading zeros (43200.0001) and one ending
    // in zero (86400.1230), past the end of a day.
    for (int64_t ticks : {0LL, 432000000LL, 432000001LL, 864001230LL}) {
        in = headless::ScriptedInput();
        in.kind = headless::ScriptedInput::Kind::Clock;
        in.ticks = ticks;
        add(in);
    }
    std::string text;
    for (const auto &i : inputs) text += headless::ScriptLine(i) + "\n";
    std::vector<headless::ScriptedInput> back;
    std::string error;
    ASSERT_TRUE(headless::ParseScript(text, back, error)) << error << "\n" << text;
    ASSERT_EQ(back.size(), inputs.size());
    // Every field is compared, even those a kind does not use, so the parser must leave these at
    // their defaults. Floats are compared exactly, without a tolerance.
    for (size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE(headless::ScriptLine(inputs[i]));
        EXPECT_EQ(back[i].frame, inputs[i].frame);
        EXPECT_EQ(back[i].kind, inputs[i].kind);
        EXPECT_EQ(back[i].event.type, inputs[i].event.type);
        EXPECT_EQ(back[i].event.key, inputs[i].event.key);
        EXPECT_EQ(back[i].event.mods, inputs[i].event.mods);
        EXPECT_EQ(back[i].event.x, inputs[i].event.x);
        EXPECT_EQ(back[i].event.y, inputs[i].event.y);
        EXPECT_EQ(back[i].value, inputs[i].value);
        EXPECT_EQ(back[i].padButton, inputs[i].padButton);
        EXPECT_EQ(back[i].down, inputs[i].down);
        EXPECT_EQ(back[i].button, inputs[i].button);
        EXPECT_EQ(back[i].ticks, inputs[i].ticks);
    }
}

TEST(Replays, AReplayIsAScriptWithItsOwnLines) {
    headless::Replay r;
    std::string error;
    ASSERT_TRUE(headless::ParseReplay("starvane-replay 1\n# a comment\nseed 12345678901\nclock 43210.5\n"
                                      "settings |[Progress]\nsettings |Name=#1 kept\n"
                                      "1 key down 13\n2 clock 43210.51\n3 clock 43210.53\n"
                                      "report |{\nreport |}\n",
                                      r, error))
        << error;
    // The seed is above 4294967295, so it would not fit in 32 bits.
    EXPECT_EQ(r.seed, 12345678901u);
    EXPECT_EQ(r.clockTicks, 432105000);
    EXPECT_EQ(r.dtTicks, 100);  // the default step
    EXPECT_EQ(r.frames, 3);     // its last clock line's
    EXPECT_TRUE(r.hasSettings);
    EXPECT_EQ(r.settings, "[Progress]\nName=#1 kept\n");  // comments stay in stored files
    EXPECT_EQ(r.report, "{\n}\n");
    // The key line and the two numbered clock lines are script entries; the clock line without a
    // frame number sets the start time instead.
    ASSERT_EQ(r.script.size(), 3u);
    EXPECT_EQ(r.script[0].event.key, 13);

    // The same Replay is used again on purpose: settings and report from the first parse must not
    // remain. A dt of 0.02 s is 200 ticks.
    ASSERT_TRUE(headless::ParseReplay("starvane-replay 1\nframes 5\ndt 0.02\n", r, error)) << error;
    EXPECT_EQ(r.frames, 5);
    EXPECT_EQ(r.dtTicks, 200);
    EXPECT_FALSE(r.hasSettings);
    EXPECT_FALSE(r.hasReport);

    const struct { const char *text, *error; } bad[] = {
        {"1 key down 13\n", "line 1: not a replay"},
        {"", "line 1: not a replay"},
        {"starvane-replay 2\nframes 1\n", "line 1: not a replay"},
        {"starvane-replay 1\nstarvane-replay 1\n", "line 2: the 'starvane-replay' line comes first, once"},
        {"starvane-replay 1\nseed -1\nframes 1\n", "line 2: expected: seed N"},
        {"starvane-replay 1\nclock 1.23456\nframes 1\n", "line 2: expected: clock S"},
        {"starvane-replay 1\nframes lots\n", "line 2: expected: frames N"},
        {"starvane-replay 1\n\n1 key down 999\nframes 1\n", "line 3: the key code '999'"},
        {"starvane-replay 1\n1 key down 13\n", "line 3: the replay says neither how many frames"},
    };
    for (const auto &c : bad) {
        EXPECT_FALSE(headless::ParseReplay(c.text, r, error)) << c.text;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << ": " << error;
    }
}

}  // namespace
