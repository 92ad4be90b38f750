/*
 * Checks the panel that shows a word's stroke chart over the lesson's sheet. The fixture builds a
 * lesson with one word, creates the panel from it and runs it in a scene. The tests then look at
 * the layout, tap the close button and change the lesson under the open panel.
 */
#include <gtest/gtest.h>

#include "Classes/scene/game/UIViewBiShun.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ControlButton.h"
#include "tests/app/scene/game/GameTestSupport.h"
#include "tests/support/HeadlessFixture.h"

using namespace engine;
using lianzi::test::HeadlessTest;

namespace {

// 1024 x 768: s = 0.5, the sheet 600 x 600 at (352, 84) as the lesson places it.
class BiShunTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        audio = gametest::installRecordingAudio();
        PicInfo* word = gametest::makeWord({});
        word->picStroke = "data/qiaolumen/letter/letter_stroke_shi2_cn@2x~ipad.png";
        lesson = gametest::lessonWith(word);
        Scene* scene = Scene::create();
        // The panel gets a bare pointer, so the fixture holds the lesson in a member to keep it
        // alive during the test.
        panel = UIViewBiShun::createWithFrame(Rect(352, 84, 600, 600), lesson.get());
        scene->addChild(panel);
        headless().run(scene);
    }
    std::shared_ptr<LessonContext> lesson;
    NullAudioEngine* audio = nullptr;
    UIViewBiShun* panel = nullptr;
};

}  // namespace

TEST_F(BiShunTest, ShowsTheChartCentredOnTheSheetWithACloseButtonAtTheCorner) {
    ASSERT_NE(panel->getStrokePicture(), nullptr);
    EXPECT_EQ(panel->getStrokePicture()->getBoundingBox(), Rect(0, 0, 600, 600));
    ControlButton* close = panel->getCloseButton();
    ASSERT_NE(close, nullptr);
    const Size size = close->getBoundingBox().size;
    const int m = 10;  // trunc(1024 x 20 / 2048)
    // The expected centre leaves the margin m to the panel's top and right edges. Halves are cut
    // to whole numbers: a button 61 wide would be centred at x = 600 - 30 - 10 = 560.
    EXPECT_EQ(close->getPosition(),
              Point(600 - static_cast<int>(size.width) / 2 - m, 600 - static_cast<int>(size.height) / 2 - m));
    EXPECT_FLOAT_EQ(close->getScale(), 0.5f);
}

TEST_F(BiShunTest, CloseButtonPlaysTheButtonSoundAndHidesThePanel) {
    const Rect box = panel->getCloseButton()->getBoundingBox();
    // The button's box is in panel coordinates while a tap needs window ones, hence the
    // conversion.
    headless().tap(panel->convertToWorldSpace(Point(box.getMidX(), box.getMidY())));
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(audio->effectsPlayed(), (std::vector<std::string>{UIViewBiShun::kButtonSound}));
}

TEST_F(BiShunTest, ThePanelShowsTheCharacterItWasBuiltWith) {
    PicInfo* other = gametest::makeWord({});
    other->picStroke = "data/qiaolumen/letter/letter_stroke_ri4_cn@2x~ipad.png";
    lesson->course->addObject(other);
    // Level 1 selects the word just added. The open panel must keep its texture through a step,
    // and a panel created afterwards must show another.
    lesson->level = 1;
    Texture2D* before = panel->getStrokePicture()->getTexture();
    headless().step();
    EXPECT_EQ(panel->getStrokePicture()->getTexture(), before);
    UIViewBiShun* fresh = UIViewBiShun::createWithFrame(Rect(352, 84, 600, 600), lesson.get());
    EXPECT_NE(fresh->getStrokePicture()->getTexture(), before);
}
