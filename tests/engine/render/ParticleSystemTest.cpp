// Particle systems from property lists: loading (also the shipped background effect), unknown keys,
// missing files, emission, motion in both modes, determinism, blending and the drawn pixels.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/input/EventDispatcher.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "tests/support/HeadlessFixture.h"

using namespace engine;

namespace {

// Key and plist element ("integer", "real", "string" or raw XML in "raw").
struct Entry {
    std::string key, type, value;
};

// Gives the tests a window, a particle texture and helpers to write a property list and show a
// system. A system is driven in one of two ways: update() alone moves its particles without a
// scene, for checks on counts and positions, while a running scene with step() also draws, for
// checks on pixels. The lists name their texture without a folder, and dot.png lies beside them in
// dir().
class ParticleSystemTest : public lianzi::test::HeadlessTest {
protected:
    // A small square window puts its centre at (100, 100), where show() places the system, so a
    // probe is 100 plus the offset from the particle's middle.
    engine::Size windowSize() const override { return engine::Size(200, 200); }

    void SetUp() override {
        HeadlessTest::SetUp();
        // A 16 x 16 opaque white square as the particle texture.
        ImageData white;
        white.width = white.height = 16;
        white.rgba.assign(16 * 16 * 4, 255);
        ASSERT_TRUE(Image::savePng(white, dir() + "/dot.png"));
    }
    std::string dir() { return headless().tempDir(); }

    // Returns the full path of the list. The stream closes on leaving, so the file is complete
    // before a caller loads it. Values are written unescaped and must already be valid XML.
    std::string writePlist(const std::string& name, const std::vector<Entry>& entries) {
        std::string path = dir() + "/" + name;
        std::ofstream out(path);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
        for (const auto& e : entries) {
            out << "<key>" << e.key << "</key>";
            if (e.type == "raw")
                out << e.value << "\n";
            else
                out << "<" << e.type << ">" << e.value << "</" << e.type << ">\n";
        }
        out << "</dict>\n</plist>\n";
        return path;
    }

    // One still particle of `size` points, living `life` seconds, colour from start to finish.
    std::vector<Entry> stillParticle(float size, float life) {
        // Tests change this list by position: entries[8] is finishColorAlpha and back() the
        // texture's name. An entry added before the ninth or at the end would make them replace
        // the wrong one. Start and finish values are equal, so the particle looks the same all its
        // life unless a test changes one.
        return {{"maxParticles", "integer", "1"},
                {"duration", "real", "-1"},
                {"particleLifespan", "real", std::to_string(life)},
                {"startParticleSize", "real", std::to_string(size)},
                {"finishParticleSize", "real", std::to_string(size)},
                {"startColorRed", "real", "1"},
                {"startColorAlpha", "real", "1"},
                {"finishColorRed", "real", "1"},
                {"finishColorAlpha", "real", "1"},
                {"blendFuncSource", "integer", "770"},
                {"blendFuncDestination", "integer", "771"},
                {"emissionRate", "real", "10000"},  // born in the first frame
                {"textureFileName", "string", "dot.png"}};
    }

    // Runs `system` at the window centre over a black background for `seconds`.
    void show(ParticleSystem* system, float seconds) {
        Scene* scene = Scene::create();
        scene->addChild(LayerColor::create(Color4B(0, 0, 0, 255)));
        system->setPosition(100, 100);
        scene->addChild(system);
        headless().run(scene);
        headless().step(seconds);
    }
};

// Where frames are drawn only on change (a window), the endless background effect comes to rest
// on a screen nobody touches, the screen then presents about a frame a second, and a touch starts
// it again. Drawing every frame (the tests, the tour), it never rests.
TEST_F(ParticleSystemTest, TheEndlessEffectRestsOnAScreenLeftAloneAndATouchWakesIt) {
    for (const bool onChange : {true, false}) {
        SCOPED_TRACE(onChange ? "drawn on change" : "drawn every frame");
        Director* director = Director::getInstance();
        director->setDrawOnlyWhenChanged(onChange);
        Scene* scene = Scene::create();
        ParticleSystem* system = ParticleSystem::create("ui/main_bg_effect2.plist");
        ASSERT_TRUE(system->isLoaded());
        scene->addChild(system);
        headless().run(scene);
        // The touch restarts the count of idle time, so the rest is due kAmbientRestAfter seconds
        // from here in both rounds, whatever went before.
        director->getEventDispatcher()->dispatchTouchBegan(0, Vec2(1, 1));
        director->getEventDispatcher()->dispatchTouchEnded(0, Vec2(1, 1));
        headless().step(Director::kAmbientRestAfter - 1);
        EXPECT_GE(system->getParticleCount(), 30u);
        // One second is left until the rest, the last particles live about 6 more, and one is
        // spare.
        headless().step(8);  // past the rest, and the last ones' 6 s
        const unsigned long drawn = director->getDrawnFrames();
        // At 60 frames a second five seconds are 300 frames; at about one a second they are 5, and
        // the 6 allows for one at the edge.
        headless().step(5);
        if (onChange) {
            EXPECT_EQ(system->getParticleCount(), 0u);
            EXPECT_LE(director->getDrawnFrames() - drawn, 6u);
        } else {
            EXPECT_GE(system->getParticleCount(), 30u);
            EXPECT_EQ(director->getDrawnFrames() - drawn, 300u);
        }
        // The finger stays down for this second. At 40 / 6 births a second about 6 particles are
        // due, and asking for 4 leaves room for a late start.
        director->getEventDispatcher()->dispatchTouchBegan(0, Vec2(1, 1));
        headless().step(1);
        EXPECT_GE(system->getParticleCount(), 4u);
        director->getEventDispatcher()->dispatchTouchEnded(0, Vec2(1, 1));
        director->setDrawOnlyWhenChanged(false);
    }
}

TEST_F(ParticleSystemTest, TheShippedBackgroundEffectLoadsAndFillsUp) {
    ParticleSystem* system = ParticleSystem::create("ui/main_bg_effect2.plist");
    ASSERT_TRUE(system->isLoaded());
    EXPECT_NE(system->getTexture(), nullptr);
    EXPECT_EQ(system->getTotalParticles(), 40);
    EXPECT_FLOAT_EQ(system->getEmissionRate(), 40.0f / 6.0f);  // maxParticles / particleLifespan
    EXPECT_EQ(system->getEmitterMode(), ParticleSystem::EmitterMode::Gravity);
    EXPECT_EQ(system->getBlendFunc(), BlendFunc::ADDITIVE);
    // One second in 60 steps: 1 / 0.15 = 6.67, so six births are complete and the seventh is still
    // to come.
    for (int i = 0; i < 60; ++i) system->update(1.0f / 60);
    EXPECT_EQ(system->getParticleCount(), 6u);  // one every 0.15 s
    // Twenty more seconds are over three lifetimes, enough for births and deaths to balance near
    // the maximum of 40.
    for (int i = 0; i < 60 * 20; ++i) system->update(1.0f / 60);
    EXPECT_LE(system->getParticleCount(), 40u);
    EXPECT_GE(system->getParticleCount(), 30u);
    // Born within ±1024 x ±768 of the centre, drifting slowly.
    for (const auto& p : system->getParticles()) {
        EXPECT_LE(std::fabs(p.start.x), 1024.0f);
        EXPECT_LE(std::fabs(p.start.y), 768.0f);
    }
}

TEST_F(ParticleSystemTest, UnknownKeysAndEmbeddedDataAreIgnored) {
    auto entries = stillParticle(40, 5);
    entries.push_back({"configName", "string", "from a designer tool"});
    entries.push_back({"textureImageData", "string",
                       "H4sIAAAAAAAAA+3BMQEAAADCoPVPbQwfoAAAAAAAAAAAAAAAAAAAAIC3AYbSVKsAQAAA"});
    entries.push_back(
        {"someNestedThing", "raw", "<dict><key>a</key><array><integer>1</integer></array></dict>"});
    entries.push_back({"yCoordFlipped", "integer", "1"});
    ParticleSystem* system = ParticleSystem::create(writePlist("extra.plist", entries));
    EXPECT_TRUE(system->isLoaded());
    EXPECT_NE(system->getTexture(), nullptr);
    system->update(0.5f);
    EXPECT_EQ(system->getParticleCount(), 1u);
}

TEST_F(ParticleSystemTest, AMissingTextureIsLoggedAndDrawsNothing) {
    auto entries = stillParticle(120, 100);
    entries.back() = {"textureFileName", "string", "no-such-picture.png"};
    ParticleSystem* system = ParticleSystem::create(writePlist("notexture.plist", entries));
    EXPECT_TRUE(system->isLoaded());
    EXPECT_EQ(system->getTexture(), nullptr);
    EXPECT_TRUE(headless().logContains("no-such-picture.png"));
    show(system, 0.5f);
    // The particle is alive, so the black pixel below means that it was not drawn, not that none
    // was born.
    EXPECT_EQ(system->getParticleCount(), 1u);
    EXPECT_TRUE(lianzi::test::colorNear(headless().pixelAt(100, 100), Color4B(0, 0, 0, 255), 0));
}

TEST_F(ParticleSystemTest, AMissingOrBrokenPropertyListGivesAnEmptySystem) {
    // The temporary stream closes at the end of this statement, so the cut-off list is on disk
    // before it is loaded.
    std::ofstream(dir() + "/broken.plist") << "<plist><dict><key>maxParticles</key><integer>4";
    for (const std::string& name : {std::string("nowhere.plist"), dir() + "/broken.plist"}) {
        SCOPED_TRACE(name);
        // Clears the first round's message, which would otherwise satisfy the check in the second.
        headless().clearLog();
        ParticleSystem* system = ParticleSystem::create(name);
        ASSERT_NE(system, nullptr);
        EXPECT_FALSE(system->isLoaded());
        EXPECT_TRUE(headless().logContains("ParticleSystem: cannot read"));
        system->update(1.0f);
        EXPECT_EQ(system->getParticleCount(), 0u);
    }
}

TEST_F(ParticleSystemTest, AParticleIsDrawnAsItsTintedTextureAtItsPlace) {
    // 40 x 40 red square at the centre: (80..120, 80..120).
    show(ParticleSystem::create(writePlist("red.plist", stillParticle(40, 100))), 0.25f);
    // The probes keep 2 or 3 pixels away from the edges at 80 and 120, so that smoothing at the
    // rim cannot decide the result.
    const struct {
        int x, y;
        Color4B expected;
    } probes[] = {
        {100, 100, Color4B(255, 0, 0, 255)}, {82, 82, Color4B(255, 0, 0, 255)},
        {117, 117, Color4B(255, 0, 0, 255)}, {77, 100, Color4B(0, 0, 0, 255)},
        {100, 123, Color4B(0, 0, 0, 255)},
    };
    for (const auto& probe : probes) {
        SCOPED_TRACE(std::to_string(probe.x) + "," + std::to_string(probe.y));
        EXPECT_TRUE(lianzi::test::colorNear(headless().pixelAt(probe.x, probe.y), probe.expected, 2));
    }
    headless().screenshot(dir() + "/particle.png");
}

TEST_F(ParticleSystemTest, ATurnedParticleIsDrawnTurnedClockwise) {
    // A 60 x 12 bar turned 45 degrees clockwise runs from upper left to lower right.
    ImageData bar;
    bar.width = 60;
    bar.height = 12;
    bar.rgba.assign(60 * 12 * 4, 255);
    ASSERT_TRUE(Image::savePng(bar, dir() + "/bar.png"));
    auto entries = stillParticle(60, 100);
    // Has to come before the two push_back calls, after which back() would be rotationEnd.
    entries.back() = {"textureFileName", "string", "bar.png"};
    entries.push_back({"rotationStart", "real", "45"});
    entries.push_back({"rotationEnd", "real", "45"});
    show(ParticleSystem::create(writePlist("bar.plist", entries)), 0.25f);
    // Probe y grows upwards. (115, 85) lies 21.2 along the bar's middle line, within its half
    // length of 30. (115, 115) is 21.2 off that line, well past the half thickness of 6, and would
    // be lit only by a turn the other way. (125, 100) would be lit if the bar lay flat.
    const struct {
        int x, y;
        bool lit;
    } probes[] = {
        {100, 100, true},  {115, 85, true}, {85, 115, true},
        {115, 115, false}, {85, 85, false}, {125, 100, false},
    };
    for (const auto& probe : probes) {
        SCOPED_TRACE(std::to_string(probe.x) + "," + std::to_string(probe.y));
        Color4B c = headless().pixelAt(probe.x, probe.y);
        EXPECT_EQ(c.r > 200, probe.lit) << int(c.r);
    }
}

TEST_F(ParticleSystemTest, ATurnedRoundPictureStaysWhole) {
    // A disc in the middle of a clear square: turned copies of it sit side by side, and no copy
    // may cut into its neighbour.
    ImageData disc;
    disc.width = disc.height = 64;
    disc.rgba.assign(64 * 64 * 4, 0);
    // Pixel centres, at x + 0.5, are measured from the middle (32, 32). Those within 24 get 255 in
    // all four channels, opaque white; the rest stay clear.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if ((x + 0.5f - 32) * (x + 0.5f - 32) + (y + 0.5f - 32) * (y + 0.5f - 32) <= 24 * 24)
                for (int c = 0; c < 4; ++c) disc.rgba[(y * 64 + x) * 4 + c] = 255;
    ASSERT_TRUE(Image::savePng(disc, dir() + "/disc.png"));
    for (float degrees : {30.0f, 37.5f, 352.5f}) {
        SCOPED_TRACE(degrees);
        auto entries = stillParticle(64, 100);
        entries.back() = {"textureFileName", "string", "disc.png"};
        entries.push_back({"rotationStart", "real", std::to_string(degrees)});
        entries.push_back({"rotationEnd", "real", std::to_string(degrees)});
        show(ParticleSystem::create(writePlist("disc.plist", entries)), 0.25f);
        // The disc is drawn at its own size, radius 24. Straight probes lie 20 from the centre and
        // diagonal ones 14 * 1.414 = 19.8, so they are inside at any angle. The probe at 28
        // further down checks that the disc has not spread.
        const int probes[][2] = {{20, 0},  {-20, 0},  {0, 20},   {0, -20},
                                 {14, 14}, {14, -14}, {-14, 14}, {-14, -14}};
        for (const auto& d : probes) {
            SCOPED_TRACE(std::to_string(d[0]) + "," + std::to_string(d[1]));
            EXPECT_GT(headless().pixelAt(100 + d[0], 100 + d[1]).r, 200);
        }
        EXPECT_LT(headless().pixelAt(100 + 28, 100).r, 50);
    }
}

TEST_F(ParticleSystemTest, OpacityAndFinishColourFadeTheParticle) {
    auto entries = stillParticle(40, 2);
    entries[8] = {"finishColorAlpha", "real", "0"};
    ParticleSystem* system = ParticleSystem::create(writePlist("fade.plist", entries));
    show(system, 1.0f);  // born in the first frame: about half its life gone
    Color4B half = headless().pixelAt(100, 100);
    // At half its life alpha has gone from 1 to 0.5, and red over black is 255 * 0.5, about 128.
    // The 12 allowed is about 0.09 seconds of fading.
    EXPECT_NEAR(half.r, 128, 12);
    system->setOpacity(0);
    headless().step();
    EXPECT_TRUE(lianzi::test::colorNear(headless().pixelAt(100, 100), Color4B(0, 0, 0, 255), 0));
}

TEST_F(ParticleSystemTest, EmissionStopsAfterTheDurationAndTheSystemCanRemoveItself) {
    ValueMap d;
    d["maxParticles"] = Value(100);
    d["duration"] = Value(1.0);
    d["particleLifespan"] = Value(2.0);
    d["emissionRate"] = Value(10.0);
    ParticleSystem* system = ParticleSystem::createWithDictionary(d);
    system->setAutoRemoveOnFinish(true);
    Scene* scene = Scene::create();
    scene->addChild(system);
    headless().run(scene);
    // Ten births a second for one second give about 10 particles. At 1.5 seconds none has lived
    // its full 2, so the system must still be in the scene although emission is over.
    headless().step(1.5f);
    EXPECT_FALSE(system->isActive());
    EXPECT_NEAR(static_cast<int>(system->getParticleCount()), 10, 1);
    EXPECT_EQ(system->getParent(), scene);
    // At 3.5 seconds even a particle born at 1.0 is gone, since it ended at 3.0. Only the scene is
    // asked from here on, as the removal may have freed the system.
    headless().step(2.0f);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(ParticleSystemTest, GravityModeMovesBySpeedAngleAndGravity) {
    ValueMap d;
    d["maxParticles"] = Value(1);
    d["emissionRate"] = Value(10000.0);
    d["particleLifespan"] = Value(10.0);
    d["angle"] = Value(90.0);
    d["speed"] = Value(50.0);
    d["gravityx"] = Value(20.0);
    d["gravityy"] = Value(0.0);
    ParticleSystem* system = ParticleSystem::createWithDictionary(d);
    // At 10000 births a second ten are due after 0.001 seconds, and maxParticles keeps it to one.
    // So short a step hardly ages it, and the 120 steps below measure two seconds.
    system->update(0.001f);  // born at the origin
    ASSERT_EQ(system->getParticleCount(), 1u);
    for (int i = 0; i < 120; ++i) system->update(1.0f / 60);
    const auto& p = system->getParticles()[0];
    // Two seconds: up 50 per second, sideways x = ½ g t² (stepped, so within a few percent).
    EXPECT_NEAR(p.pos.y, 100.0f, 0.5f);
    // Stepping gives 40.33 if the speed is changed before the place in each step and 39.67 if
    // after; the 1.5 accepts both.
    EXPECT_NEAR(p.pos.x, 40.0f, 1.5f);
}

TEST_F(ParticleSystemTest, RadialModeCirclesFromMaxRadiusToMinRadius) {
    ValueMap d;
    d["maxParticles"] = Value(1);
    d["emissionRate"] = Value(10000.0);
    d["particleLifespan"] = Value(4.0);
    d["emitterType"] = Value(1);
    d["maxRadius"] = Value(100.0);
    d["minRadius"] = Value(20.0);
    d["rotatePerSecond"] = Value(90.0);
    d["angle"] = Value(0.0);
    ParticleSystem* system = ParticleSystem::createWithDictionary(d);
    system->update(0.001f);
    ASSERT_EQ(system->getParticleCount(), 1u);
    EXPECT_NEAR(system->getParticles()[0].pos.length(), 100.0f, 0.1f);
    for (int i = 0; i < 120; ++i) system->update(1.0f / 60);
    // After 2 of 4 seconds the radius is 100 - 80 * 0.5 = 60 and the angle 0 + 2 * 90 = 180
    // degrees, which puts the particle at (-60, 0).
    const auto& p = system->getParticles()[0];
    EXPECT_NEAR(p.pos.length(), 60.0f, 0.5f);  // half-way between the radii
    // A quarter turn a second, counter-clockwise: after two seconds on the negative x axis.
    EXPECT_NEAR(p.pos.x, -60.0f, 1.0f);
    EXPECT_NEAR(p.pos.y, 0.0f, 1.0f);
}

TEST_F(ParticleSystemTest, SizeColourAndRotationFollowTheParticlesLife) {
    ValueMap d;
    d["maxParticles"] = Value(1);
    d["emissionRate"] = Value(10000.0);
    d["particleLifespan"] = Value(2.0);
    d["startParticleSize"] = Value(10.0);
    d["finishParticleSize"] = Value(30.0);
    d["startColorGreen"] = Value(1.0);
    d["finishColorGreen"] = Value(0.0);
    d["rotationStart"] = Value(0.0);
    d["rotationEnd"] = Value(180.0);
    ParticleSystem* system = ParticleSystem::createWithDictionary(d);
    system->update(0.001f);
    // One of two seconds, so each value is half-way: size 10 + 20 * 0.5 = 20, green 0.5, rotation
    // 90. The tolerances also cover the first 0.001 seconds, a turn of 0.09 degrees.
    for (int i = 0; i < 60; ++i) system->update(1.0f / 60);
    const auto& p = system->getParticles()[0];
    EXPECT_NEAR(p.size, 20.0f, 0.1f);
    EXPECT_NEAR(p.color.g, 0.5f, 0.01f);
    EXPECT_NEAR(p.rotation, 90.0f, 0.2f);
}

TEST_F(ParticleSystemTest, TheSameSeedGivesTheSameParticles) {
    FileUtils* files = FileUtils::getInstance();
    ValueMap d = files->getValueMapFromFile(files->fullPathForFilename("ui/main_bg_effect2.plist"));
    ASSERT_FALSE(d.empty());
    auto run = [&](uint32_t seed) {
        ParticleSystem* system = ParticleSystem::createWithDictionary(d);
        // Set before the first update, since births draw on the random numbers.
        system->setRandomSeed(seed);
        // Ten seconds are longer than one lifetime of about 6, so the particles left include later
        // births, and their places depend on a long run of random draws.
        for (int i = 0; i < 600; ++i) system->update(1.0f / 60);
        std::vector<std::pair<float, float>> out;
        for (const auto& p : system->getParticles()) out.emplace_back(p.pos.x, p.pos.y);
        return out;
    };
    EXPECT_EQ(run(7), run(7));
    EXPECT_NE(run(7), run(8));
}

TEST_F(ParticleSystemTest, BlendFunctionsComeFromGlEnums) {
    // 770 is GL_SRC_ALPHA, 771 GL_ONE_MINUS_SRC_ALPHA, 1 GL_ONE and 0 GL_ZERO. The pair decides,
    // not one value: 770 is additive with 1 and plain blending with 771.
    const struct {
        int src, dst;
        BlendFunc expected;
    } cases[] = {
        {770, 1, BlendFunc::ADDITIVE},
        {770, 771, BlendFunc::ALPHA_NON_PREMULTIPLIED},
        {1, 771, BlendFunc::ALPHA_PREMULTIPLIED},
        {1, 0, BlendFunc::DISABLE},
        {12345, -7, BlendFunc::ALPHA_NON_PREMULTIPLIED},  // unknown values fall back to normal
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.src) + "/" + std::to_string(c.dst));
        ValueMap d;
        d["blendFuncSource"] = Value(c.src);
        d["blendFuncDestination"] = Value(c.dst);
        EXPECT_EQ(ParticleSystem::createWithDictionary(d)->getBlendFunc(), c.expected);
    }
}

TEST_F(ParticleSystemTest, AbsurdCountsAreBounded) {
    ValueMap d;
    // The rate asks for 1e30 particles in one second, and the lifetime is negative. Creation has
    // to cap the maximum, and the update has to end without trying to emit all that is due.
    d["maxParticles"] = Value(2000000000);
    d["particleLifespan"] = Value(-5.0);
    d["emissionRate"] = Value(1e30);
    ParticleSystem* system = ParticleSystem::createWithDictionary(d);
    EXPECT_LE(system->getTotalParticles(), 20000);
    system->update(1.0f);
    EXPECT_LE(system->getParticleCount(), 20000u);
}

}  // namespace
