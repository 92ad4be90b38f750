// The lesson screen on the real course: where everything sits, what each button does, the modes
// and their button pictures, the pronunciation repeat, the progress key and the banner.

#include <algorithm>
#include <map>
#include <vector>

#include "Classes/common/SizeClass.h"
#include "Classes/scene/GuankaViewController.h"
#include "Classes/scene/game/UIViewBiShun.h"
#include "engine/platform/host/Host.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "tests/app/scene/game/LessonFixture.h"

using namespace engine;
using lessontest::LessonTest;
using B = UIViewXuehanzi;

namespace {

constexpr const char* kButtonSound = "data/qiaolumen/sound/se_button.wav";

// Tests open a level, press real buttons and compare the lesson's state with the sound log, which
// they clear just before the action they measure.
class LessonScreenTest : public LessonTest {
protected:
    void SetUp() override {
        LessonTest::SetUp();
        UserDefault::getInstance()->setBoolForKey("key_comment", true);
    }
    // Counts exact path matches since the log was last cleared.
    int played(const std::string& path) {
        const std::vector<std::string> effects = audio()->effectsPlayed();
        return int(std::count(effects.begin(), effects.end(), path));
    }
    // Bottom-left corners of every laid-out element.
    std::map<std::string, Vec2> positions() {
        // The names follow the order of the Button values, which index them. A new button needs
        // its name here too, or its entry is a null pointer that cannot become a map key.
        static const char* names[B::kButtonCount] = {"back",  "zi",  "pre",    "next", "mode1",      "mode2",
                                                     "mode3", "pth", "canton", "demo", "strokeOrder"};
        // Positions are copied, so a map taken before a layout change still holds the old values
        // afterwards.
        std::map<std::string, Vec2> at;
        for (int i = 0; i < B::kButtonCount; ++i)
            at[names[i]] = lesson()->getButton(B::Button(i))->getPosition();
        at["sheet"] = lesson()->getSheet()->getPosition();
        at["pad"] = lesson()->getPad()->getPosition();
        at["strokePanel"] = lesson()->getStrokeOrderPanel()->getPosition();
        at["frame"] = lesson()->getElementFrame()->getPosition();
        at["picture"] = lesson()->getElementPicture()->getPosition();
        at["model"] = lesson()->getModelView()->getPosition();
        return at;
    }
    // Gives null when the button has no sprite for that state.
    Texture2D* picture(B::Button which, ControlState state) {
        Scale9Sprite* s = lesson()->getButton(which)->getBackgroundSpriteForState(state);
        return s ? s->getTexture() : nullptr;
    }
    // The cache returns the same object for the same path, so comparing two pointers is enough to
    // tell whether two pictures are the same.
    static Texture2D* texture(const std::string& path) { return TextureCache::getInstance()->addImage(path); }
};

TEST_F(LessonScreenTest, LaysOutTheSheetTheIllustrationAndBothButtonRowsAt2048x1536) {
    open(3);
    const std::map<std::string, Vec2> at = positions();
    // The mode buttons and the bottom row both advance by 187: 213, 400, 587 and 27, 214, 401,
    // 588.
    const std::map<std::string, Vec2> want = {
        {"sheet", {776, 168}},  {"pad", {776, 168}},         {"strokePanel", {776, 168}},
        {"model", {0, 0}},      {"frame", {48, 688}},        {"picture", {48, 688}},
        {"back", {20, 1372}},   {"zi", {944, 1377}},         {"pre", {774, 1377}},
        {"next", {1124, 1377}}, {"mode1", {213, 1377}},      {"mode2", {400, 1377}},
        {"mode3", {587, 1377}}, {"pth", {27, 353}},          {"canton", {214, 353}},
        {"demo", {401, 353}},   {"strokeOrder", {588, 353}},
    };
    for (const auto& [name, p] : want) {
        SCOPED_TRACE(name);
        EXPECT_EQ(at.at(name), p);
    }
    EXPECT_EQ(lesson()->getTopBarHeight(), 168);
    // The sheet's top edge is 168 + 1200 = 1368, exactly the window height less the 168 of the top
    // bar.
    EXPECT_EQ(lesson()->getSheetRect(), Rect(776, 168, 1200, 1200));
    EXPECT_EQ(lesson()->getPad()->getWriteRect(), Rect(0, 0, 1200, 1200));
    // The character picture falls on the sheet: right-aligned to the window, as high as it.
    EXPECT_EQ(lesson()->getLessonContext()->wordOffsetx, 776);
    EXPECT_EQ(lesson()->getLessonContext()->wordOffsety, 0);
    // The picture is scaled to its frame, so the drawn width is measured, with half a unit allowed
    // for rounding.
    EXPECT_NEAR(lesson()->getElementPicture()->getBoundingBox().size.width, 680, 0.5);
}

class LessonScreenSmallTest : public LessonScreenTest {
protected:
    // The same screen at half size, through the window size the fixture asks for.
    Size windowSize() const override { return Size(1024, 768); }
};

TEST_F(LessonScreenSmallTest, ScalesTheLayoutAt1024x768) {
    open(3);
    const std::map<std::string, Vec2> at = positions();
    // Not simply half of the large layout: the start and the step are each cut to whole units
    // first. The bottom row begins at 13 and advances by 93, so its fourth button is at 13 + 3 *
    // 93 = 292, not 588 / 2 = 294.
    const std::map<std::string, Vec2> want = {
        {"sheet", {388, 84}}, {"frame", {24, 344}}, {"back", {10, 686}},         {"zi", {472, 688}},
        {"pre", {387, 688}},  {"next", {562, 688}}, {"mode1", {106, 688}},       {"mode3", {292, 688}},
        {"pth", {13, 176}},   {"demo", {199, 176}}, {"strokeOrder", {292, 176}},
    };
    for (const auto& [name, p] : want) {
        SCOPED_TRACE(name);
        EXPECT_EQ(at.at(name), p);
    }
    EXPECT_EQ(lesson()->getSheetRect(), Rect(388, 84, 600, 600));
}

// Where the formulas overfill a row (the mode buttons, scaled by width, outgrow the top bar at
// 16:9) the row shrinks; elsewhere it keeps the formulas' scale. Every button and the sheet stay
// inside the window, none over another.
class LessonScreenShapesTest : public LessonScreenTest, public ::testing::WithParamInterface<Size> {
protected:
    Size windowSize() const override { return GetParam(); }
};

TEST_P(LessonScreenShapesTest, ButtonRowsFitTheWindowAndTheTopBar) {
    open(3);
    const Size win = GetParam();
    // u is the width scale and s the height scale. They agree at 4:3 but differ elsewhere:
    // 1280x720 gives 0.625 and about 0.469.
    const float u = win.width / 2048, s = win.height / 1536;
    const bool fourThirds = std::abs(win.width / win.height - 4.0f / 3.0f) < 0.01f;
    // The sheet takes index 0, so button i appears as box i + 1 in the failure messages.
    std::vector<Rect> boxes{lesson()->getSheetRect()};
    for (int i = 0; i < B::kButtonCount; ++i)
        boxes.push_back(lesson()->getButton(B::Button(i))->getBoundingBox());
    const Rect window(0, 0, win.width, win.height);
    for (size_t i = 0; i < boxes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(boxes[i].getMinX(), 0);
        EXPECT_GE(boxes[i].getMinY(), 0);
        EXPECT_LE(boxes[i].getMaxX(), win.width);
        EXPECT_LE(boxes[i].getMaxY(), win.height);
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            // w and h are the sides of the common area and turn negative when the boxes are apart.
            // Spans 0 to 100 and 90 to 200 share 10.
            const float w = std::min(boxes[i].getMaxX(), boxes[j].getMaxX()) -
                            std::max(boxes[i].getMinX(), boxes[j].getMinX());
            const float h = std::min(boxes[i].getMaxY(), boxes[j].getMaxY()) -
                            std::max(boxes[i].getMinY(), boxes[j].getMinY());
            // Both sides must exceed half a unit, so boxes that only touch, or meet through
            // rounding, do not count as overlapping.
            EXPECT_FALSE(w > 0.5f && h > 0.5f) << "boxes " << i << " and " << j << " overlap";
        }
    }
    // The back button's height stands for the room in the top bar that the mode buttons may use.
    const float backHeight = lesson()->getButton(B::kBtnBack)->getBoundingBox().size.height;
    for (B::Button mode : {B::kBtnMode1, B::kBtnMode2, B::kBtnMode3}) {
        Node* button = lesson()->getButton(mode);
        EXPECT_LE(button->getBoundingBox().size.height, backHeight + 0.5f);
        // The formulas' own scale on the shape they were drawn for.
        if (fourThirds) EXPECT_FLOAT_EQ(button->getScale(), u);
    }
    // The formulas' scale, or larger where that would leave the button smaller than a finger.
    Node* back = lesson()->getButton(B::kBtnBack);
    // Measured before scaling, since the scale is what is being worked out.
    const float shortest = std::min(back->getContentSize().width, back->getContentSize().height);
    // The larger scale wins. With a side of 100, a minimum of 44 and s = 0.25, the button would be
    // scaled by 0.44 and not 0.25.
    EXPECT_FLOAT_EQ(back->getScale(), std::max(s, minimumTargetSize() / shortest));
    for (int i = 0; i < B::kButtonCount; ++i) {
        const Size box = lesson()->getButton(B::Button(i))->getBoundingBox().size;
        // The half unit absorbs float rounding when a button is scaled to exactly the minimum.
        EXPECT_GE(std::min(box.width, box.height), minimumTargetSize() - 0.5f) << "button " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, LessonScreenShapesTest,
                         ::testing::Values(Size(2048, 1536), Size(1024, 768), Size(1280, 720),
                                           Size(1366, 768), Size(1920, 1080), Size(800, 600), Size(640, 480),
                                           Size(768, 576), Size(844, 390), Size(2340, 1080)),
                         [](const ::testing::TestParamInfo<Size>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so the sizes are cut to integers and give names like
                             // 1280x720.
                             return std::to_string(int(info.param.width)) + "x" +
                                    std::to_string(int(info.param.height));
                         });

// Portrait: the writing sheet at the bottom, at least 85 % of the window's width; the picture card
// and every button above it, inside the window, none over another, each a finger's size; the guide
// markers of the first stroke on the sheet.
class LessonPortraitTest : public LessonScreenTest, public ::testing::WithParamInterface<Size> {
protected:
    Size windowSize() const override { return GetParam(); }
};

TEST_P(LessonPortraitTest, CardAndButtonsAboveAPadAsWideAsTheWindow) {
    open(3);
    const Size win = GetParam();
    const Rect sheet = lesson()->getSheetRect();
    // The share is taken of the window's width, so the sheet has to grow with it on narrow and
    // wide portrait shapes alike.
    EXPECT_GE(sheet.size.width, 0.85f * win.width);
    EXPECT_NEAR(sheet.getMidX(), win.width / 2, 1);
    EXPECT_GE(sheet.getMinY(), 0);
    EXPECT_EQ(lesson()->getPad()->getPosition(), sheet.origin);
    // Index 0 is the sheet and 1 the picture card; the buttons follow from 2. The checks below
    // rely on the sheet being first.
    std::vector<Rect> boxes{sheet, lesson()->getElementFrame()->getBoundingBox()};
    for (int i = 0; i < B::kButtonCount; ++i) {
        const Rect box = lesson()->getButton(B::Button(i))->getBoundingBox();
        EXPECT_GE(std::min(box.size.width, box.size.height), minimumTargetSize() - 0.5f) << "button " << i;
        boxes.push_back(box);
    }
    for (size_t i = 0; i < boxes.size(); ++i) {
        SCOPED_TRACE(i);
        // This covers the left and bottom edges; the next two lines cover the right and top ones.
        EXPECT_TRUE(Rect(0, 0, win.width, win.height).containsPoint(boxes[i].origin));
        EXPECT_LE(boxes[i].getMaxX(), win.width);
        EXPECT_LE(boxes[i].getMaxY(), win.height);
        // The sheet itself is skipped, as it cannot lie above its own top edge.
        if (i > 0) EXPECT_GE(boxes[i].getMinY(), sheet.getMaxY()) << "below the sheet's top";
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            const float w = std::min(boxes[i].getMaxX(), boxes[j].getMaxX()) -
                            std::max(boxes[i].getMinX(), boxes[j].getMinX());
            const float h = std::min(boxes[i].getMaxY(), boxes[j].getMaxY()) -
                            std::max(boxes[i].getMinY(), boxes[j].getMinY());
            EXPECT_FALSE(w > 0.5f && h > 0.5f) << "boxes " << i << " and " << j << " overlap";
        }
    }
    const std::vector<StrokeChecker::Marker> markers = lesson()->getGuideView()->currentMarkers();
    // Without this an empty list would let the loop below pass with nothing checked.
    ASSERT_FALSE(markers.empty());
    // Marker centres are in window points, so they compare directly with the sheet's rectangle.
    for (const StrokeChecker::Marker& marker : markers) EXPECT_TRUE(sheet.containsPoint(marker.centre));
}

INSTANTIATE_TEST_SUITE_P(Windows, LessonPortraitTest,
                         ::testing::Values(Size(768, 1024), Size(800, 1280), Size(1080, 1920), Size(390, 844),
                                           Size(600, 1300), Size(1536, 2048)),
                         [](const ::testing::TestParamInfo<Size>& info) {
                             return std::to_string(int(info.param.width)) + "x" +
                                    std::to_string(int(info.param.height));
                         });

TEST_F(LessonScreenTest, ABannerHeightChangeMovesTheBottomRowOnly) {
    open(3);
    // The lesson is expected to have a banner already; the heights below then replace its first
    // one.
    ASSERT_NE(MapLayer::sharedMapLayer()->getBanner(), nullptr);
    const std::map<std::string, Vec2> before = positions();
    // Banner height -> y of the bottom row (its lowest edge never below the banner).
    const struct {
        int height;
        // The values fit (max(height, 168) + 538) / 2. A height of 300 gives 419 and 400 gives
        // 469, while 0, 64 and 168 all give 353.
        float rowY;
    } cases[] = {{0, 353}, {168, 353}, {300, 419}, {400, 469}, {64, 353}};
    // The heights run in one lesson, and the last drops from 400 to 64, so the row has to come
    // down again as well as rise.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        Host::nativeAdBannerDidReceiveAd(2048, c.height);  // as the host reports it
        EXPECT_EQ(gameState().adHeight, c.height);
        EXPECT_EQ(lesson()->getLastAdHeight(), c.height);
        const std::map<std::string, Vec2> after = positions();
        for (const auto& [name, p] : before) {
            SCOPED_TRACE(name);
            const bool bottomRow =
                name == "pth" || name == "canton" || name == "demo" || name == "strokeOrder";
            if (bottomRow) {
                // Only y may change; x must stay as it was before the first report.
                EXPECT_EQ(after.at(name), Vec2(p.x, c.rowY));
                EXPECT_GE(after.at(name).y, c.height);
            } else {
                EXPECT_EQ(after.at(name), p);
            }
        }
    }
}

TEST_F(LessonScreenTest, ABannerReportedOffTheStageIsNotPassedToTheLesson) {
    open(3);
    // The lesson object is still readable after its scene has gone, which lets the test look at
    // the height it kept.
    headless().run(Scene::create());  // the hub leaves
    headless().step();
    Host::nativeAdBannerDidReceiveAd(2048, 300);
    // 64 is the height the lesson had before the report of 300.
    EXPECT_EQ(lesson()->getLastAdHeight(), 64);
}

TEST_F(LessonScreenTest, PreviousAndNextStopAtBothEndsOfTheCourse) {
    // Levels count from zero, so the last one is the total less one.
    const int last = MapLayer::sharedMapLayer()->getTotalLevel() - 1;
    const struct {
        int level;
        B::Button button;
        int expected;
    } cases[] = {{0, B::kBtnPre, 0}, {last, B::kBtnNext, last}, {5, B::kBtnPre, 4}, {5, B::kBtnNext, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + (c.button == B::kBtnPre ? " previous" : " next"));
        open(c.level);
        // Kept only to compare addresses: at either end of the course the scene must stay, and any
        // real move must bring a new one.
        Scene* scene = Director::getInstance()->getRunningScene();
        audio()->clearCalls();
        press(c.button);
        // The new scene takes over on the next frame, so the checks have to wait for it.
        headless().step();
        EXPECT_EQ(played(kButtonSound), 1);
        EXPECT_EQ(gameState().game_level, c.expected);
        EXPECT_EQ(Director::getInstance()->getRunningScene() == scene, c.expected == c.level);
        // The lesson on stage must be the one the fixture holds, also after the scene was
        // replaced.
        EXPECT_EQ(findInScene<UIViewXuehanzi>(), lesson());
        EXPECT_EQ(lesson()->getWord(), gameState().arrayWords->at<PicInfo>(size_t(c.expected)));
    }
}

TEST_F(LessonScreenTest, OpeningACharacterStoresItAsTheGamesProgressAlsoBelowTheStoredOne) {
    open(4);
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("key_guanka_0"), 4);
    open(1);
    // The stored value follows the character opened last and is not a maximum: going from 4 back
    // to 1 stores 1.
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("key_guanka_0"), 1);
    EXPECT_EQ(gameState().arrayGameOkLevel[0], 1);
    EXPECT_EQ(gameState().game_ok_level, 1);
    EXPECT_EQ(gameState().game_level, 1);
    // Opening a character in the first game must leave the other games at -1.
    for (int game = 1; game < kGameCount; ++game) EXPECT_EQ(gameState().arrayGameOkLevel[game], -1);
}

TEST_F(LessonScreenTest, OpeningPlaysTheMandarinSoundOnceAndStartsInModeZero) {
    audio()->clearCalls();
    open(3);
    PicInfo* word = lesson()->getWord();
    EXPECT_EQ(played(word->sound), 1);
    // Longer than the 1.2 seconds after which the pronunciation buttons repeat, so this shows that
    // opening a lesson sets up no repeat.
    headless().step(2.0f);
    EXPECT_EQ(played(word->sound), 1);
    EXPECT_EQ(lesson()->getMode(), 0);
    EXPECT_EQ(picture(B::kBtnMode1, ControlState::NORMAL),
              texture("data/qiaolumen/common/btn_number_1_3@2x~ipad.png"));
}

TEST_F(LessonScreenTest, APronunciationPlaysAgainAfterOnePointTwoSecondsInTheVoiceChosenLast) {
    open(3);
    PicInfo* word = lesson()->getWord();
    // Drops the sound played on opening, which would otherwise count as the first one.
    audio()->clearCalls();
    press(B::kBtnPth);  // a tap takes two frames
    EXPECT_EQ(played(word->sound), 1);
    // Half a second is well inside the 1.2 seconds, so the Mandarin repeat is still pending when
    // the other voice is chosen.
    headless().step(0.5f);
    press(B::kBtnCanton);
    EXPECT_EQ(lesson()->getVoice(), 1);
    headless().step(3.0f);
    // The pending repeat no longer plays Mandarin, so its count stays at the single tap.
    EXPECT_EQ(played(word->sound), 1);
    // One for the tap and one repeat. If the first repeat had survived next to the second, this
    // would be 3.
    EXPECT_EQ(played(word->sound2), 2);
    // The pronunciation buttons make no click of their own, which would sound over the voice.
    EXPECT_EQ(played(kButtonSound), 0);

    // Alone, a voice repeats once, 1.2 seconds later.
    audio()->clearCalls();
    press(B::kBtnPth);
    // Checks at 1.0 and then 1.3 seconds bracket the 1.2 second delay from both sides.
    headless().step(1.0f);
    EXPECT_EQ(played(word->sound), 1);
    headless().step(0.3f);
    EXPECT_EQ(played(word->sound), 2);
    // Three more seconds leave room for a second repeat, which must not come.
    headless().step(3.0f);
    EXPECT_EQ(played(word->sound), 2);
}

TEST_F(LessonScreenTest, ModeButtonsSetTheModeAndMarkItsButton) {
    open(3);
    const std::string base = "data/qiaolumen/common/btn_number_";
    const struct {
        B::Button button;
        // The mode number is not the button number: the second button sets mode 2 and the third
        // sets mode 1, in which the model is hidden.
        int mode;
        // Each entry is the button's number and its picture's suffix, where _3 marks the chosen
        // one. Button 2 is the exception to equal columns: when chosen it is 2_3 at rest but 2_2
        // while pressed.
        const char* normals[3];
        const char* pressed[3];
        bool modelShown;
    } cases[] = {
        {B::kBtnMode2, 2, {"1_2", "2_3", "3_2"}, {"1_2", "2_2", "3_2"}, true},
        {B::kBtnMode3, 1, {"1_2", "2_2", "3_3"}, {"1_2", "2_2", "3_3"}, false},
        {B::kBtnMode1, 0, {"1_3", "2_2", "3_2"}, {"1_3", "2_2", "3_2"}, true},
    };
    // All cases run in one lesson that opened in mode 0. The button for mode 0 comes last, so that
    // pressing it is a real change.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // Shown by hand, so that the later check proves the mode button hides it.
        lesson()->getStrokeOrderPanel()->setVisible(true);
        audio()->clearCalls();
        press(c.button);
        EXPECT_EQ(played(kButtonSound), 1);
        EXPECT_EQ(lesson()->getMode(), c.mode);
        // The lesson, the pad and the guide each keep a mode, and a change has to reach all three.
        EXPECT_EQ(lesson()->getPad()->getWordMode(), c.mode);
        EXPECT_EQ(lesson()->getGuideView()->getWordMode(), c.mode);
        EXPECT_EQ(lesson()->getGuideView()->getCurrent(), 0);
        EXPECT_FALSE(lesson()->getStrokeOrderPanel()->isVisible());
        EXPECT_EQ(lesson()->getModelView()->getLetterSprite()->isVisible(), c.modelShown);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            // Works because the three mode buttons have consecutive values.
            const B::Button b = B::Button(B::kBtnMode1 + i);
            EXPECT_EQ(picture(b, ControlState::NORMAL), texture(base + c.normals[i] + "@2x~ipad.png"));
            EXPECT_EQ(picture(b, ControlState::HIGHLIGHTED), texture(base + c.pressed[i] + "@2x~ipad.png"));
        }
    }
}

TEST_F(LessonScreenTest, TheDemonstrationIgnoresTouchesAndAModeButtonEndsIt) {
    open(levelOf("shi2_cn"));
    press(B::kBtnMode3);  // mode 1: the demonstration keeps the mode buttons' pictures
    audio()->clearCalls();
    press(B::kBtnDemo);
    EXPECT_EQ(played(kButtonSound), 1);
    // Mode 3 is the demonstration, set by its own button and not by one of the three mode buttons.
    EXPECT_EQ(lesson()->getMode(), 3);
    EXPECT_TRUE(lesson()->getPad()->isDemoRunning());
    // Mode 1 had hidden the model character, so the demonstration must have brought it back.
    EXPECT_TRUE(lesson()->getModelView()->getLetterSprite()->isVisible());
    EXPECT_EQ(picture(B::kBtnMode3, ControlState::NORMAL),
              texture("data/qiaolumen/common/btn_number_3_3@2x~ipad.png"));
    // A trace along the first stroke's markers changes nothing.
    lesson()->getGuideView()->showTishi(0);
    // Read after the markers are shown, so the comparison covers the trace alone.
    const int before = lesson()->getGuideView()->getCurrent();
    traceStroke();
    EXPECT_EQ(lesson()->getGuideView()->getCurrent(), before);
    headless().step(1.0f);
    shot("lesson_demo");
    press(B::kBtnMode1);
    // Besides changing the mode, the button has to stop the demonstration running on the pad.
    EXPECT_FALSE(lesson()->getPad()->isDemoRunning());
    EXPECT_EQ(lesson()->getMode(), 0);
}

TEST_F(LessonScreenTest, TheStrokeOrderButtonShowsAndHidesThePanelWithoutTouchingTheInk) {
    open(levelOf("shi2_cn"));
    traceStroke();  // the first stroke stays in ink
    // With one stroke done, a rebuild or a reset caused by the panel would show up as a return to
    // 0.
    ASSERT_EQ(lesson()->getGuideView()->getCurrent(), 1);
    UIViewBiShun* panel = lesson()->getStrokeOrderPanel();
    EXPECT_FALSE(panel->isVisible());
    press(B::kBtnStrokeOrder);
    EXPECT_TRUE(panel->isVisible());
    shot("lesson_stroke_order");
    press(B::kBtnStrokeOrder);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(lesson()->getMode(), 0);
    // Opening and closing the panel is no mode change, as the mode buttons put this back to 0.
    EXPECT_EQ(lesson()->getGuideView()->getCurrent(), 1);
    // One click for each of the two presses, so the traced stroke made no button sound.
    EXPECT_EQ(played(kButtonSound), 2);
}

TEST_F(LessonScreenTest, TheShownStrokeOrderPanelTakesStrokesAndTheHiddenOneNone) {
    open(levelOf("shi2_cn"));
    UIViewBiShun* panel = lesson()->getStrokeOrderPanel();
    press(B::kBtnStrokeOrder);
    ASSERT_TRUE(panel->isVisible());
    // The press has just clicked, so the log is emptied before silence is checked.
    audio()->clearCalls();
    traceStroke();  // a right stroke, drawn on the chart
    EXPECT_EQ(lesson()->getGuideView()->getCurrent(), 0);
    // No point reached the pad, so the stroke was taken by the panel and not merely judged wrong.
    EXPECT_EQ(lesson()->getPad()->getStrokePoints()->count(), 0u);
    // An empty log rules out the sound for a wrong stroke as well as any other.
    EXPECT_TRUE(audio()->effectsPlayed().empty());

    // Closed, its close button no longer covers the pad: a stroke through that patch inks.
    headless().tap(centreOf(panel->getCloseButton()));
    ASSERT_FALSE(panel->isVisible());
    audio()->clearCalls();
    // The hidden button keeps its place, so its centre still gives the spot where it used to take
    // touches.
    const Vec2 patch = centreOf(panel->getCloseButton());
    headless().drag({patch, patch + Vec2(-20, 0), patch + Vec2(-40, 0)});
    // No click means that the hidden button did not react to the touch.
    EXPECT_EQ(played(kButtonSound), 0);
    EXPECT_EQ(lesson()->getPad()->getStrokePoints()->count(), 4u);
    // The short stroke was wrong and has to retract before the pad is given the next one.
    headless().step(1.0f);  // its retraction
    traceStroke();
    EXPECT_EQ(lesson()->getGuideView()->getCurrent(), 1);
}

TEST_F(LessonScreenTest, BackZiAndTheBackKeyLeaveForTheirScreens) {
    const struct {
        const char* what;
        // Signed, so that -1 can stand beside the button values.
        int button;  // -1: the back key
        AppScreen screen;
        int sounds;
    } cases[] = {
        {"back", B::kBtnBack, AppScreen::MainMenu, 1},
        {"zi", B::kBtnZi, AppScreen::LevelSelect, 1},
        {"back key", -1, AppScreen::LevelSelect, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        open(3);
        // Cleared after opening, so the list holds only what this press asked for.
        screens.clear();
        audio()->clearCalls();
        if (c.button < 0)
            headless().backKey();
        else
            press(B::Button(c.button));
        // Comparing whole lists also catches a screen that is asked for twice.
        EXPECT_EQ(screens, std::vector<AppScreen>{c.screen});
        // The back key leads to the same screen as the zi button but makes no sound.
        EXPECT_EQ(played(kButtonSound), c.sounds);
    }
}

TEST_F(LessonScreenTest, ARebuiltLessonShowsOnlyTheNewCharacter) {
    open(3);
    // The number of children serves as the baseline: nodes of the old character left behind by a
    // rebuild would raise it.
    const size_t children = lesson()->getChildrenCount();
    press(B::kBtnPth);  // a repeat is pending when the lesson changes
    press(B::kBtnNext);
    headless().step();
    EXPECT_EQ(lesson()->getChildrenCount(), children);
    EXPECT_EQ(lesson()->getModelView()->getWord(), gameState().arrayWords->at<PicInfo>(4));
    // Removes the sound the new character makes on opening, so anything heard later could only
    // come from a repeat.
    audio()->clearCalls();
    // Two seconds outlast the 1.2 second repeat. Had it survived the change, it would play either
    // the old character's sound or the new one's, so both are checked.
    headless().step(2.0f);
    EXPECT_EQ(played(gameState().arrayWords->at<PicInfo>(3)->sound), 0);
    EXPECT_EQ(played(gameState().arrayWords->at<PicInfo>(4)->sound), 0);
}

}  // namespace

namespace {

// A lesson holds its character's strokes while it is open; leaving it, or moving to the next
// character, lets them go, and opening the character again writes it as before.
TEST_F(LessonScreenTest, AClosedLessonLetsItsCharactersStrokesGo) {
    open(3);
    // The word belongs to the course list and not to the lesson, so it can still be asked about
    // its strokes after the lesson has moved on.
    PicInfo* third = gameState().arrayWords->at<PicInfo>(3);
    EXPECT_TRUE(third->hasBuiltStrokes());
    press(B::kBtnNext);
    // The change of lesson completes on this frame; the old strokes are checked only after it.
    headless().step();
    EXPECT_FALSE(third->hasBuiltStrokes());
    PicInfo* fourth = gameState().arrayWords->at<PicInfo>(4);
    EXPECT_TRUE(fourth->hasBuiltStrokes());
    // This is the other way out: the lesson leaves the stage without another character taking its
    // place.
    Director::getInstance()->replaceScene(Scene::create());
    headless().step();
    EXPECT_FALSE(fourth->hasBuiltStrokes());

    // This character's strokes were let go above, so opening it again has to build them anew.
    open(3);
    const std::vector<StrokeChecker::Marker> markers = lesson()->getGuideView()->currentMarkers();
    ASSERT_GE(markers.size(), 2u);
    // The rebuilt set must be complete, with one guide for each stroke of the character.
    EXPECT_EQ(lesson()->getGuideView()->getStrokes()->guides.size(), third->strokeCount());
}

// The other tests only record which screen was asked for. This one removes the observer first, so
// the request goes through and the real screen is built.
TEST_F(LessonScreenTest, ZiReallyOpensTheLevelGrid) {
    open(3);
    ::detail::setScreenObserver(nullptr);
    press(B::kBtnZi);
    headless().step();
    EXPECT_NE(findInScene<GuankaViewController>(), nullptr);
    EXPECT_EQ(findInScene<UIViewXuehanzi>(), nullptr);
    // The lesson object is still there, but it must be detached from the scene that was left.
    EXPECT_EQ(lesson()->getParent(), nullptr);
}

}  // namespace
