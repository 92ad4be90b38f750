// A character written through the three modes on the real course, from the hub to the writing
// sheet, with the saved picture and the record it leaves behind.

#include <filesystem>

#include "Classes/common/DateUtil.h"
#include "Classes/scene/game/SaveWordToPic.h"
#include "Classes/scene/game/WriteEndViewController.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/Sprite.h"
#include "tests/app/scene/game/LessonFixture.h"

using namespace engine;
using lessontest::LessonTest;

namespace {

constexpr float kReward = WriteEndViewController::kDuration + 0.2f;

bool isInk(const Color4B& c) {
    return c.a > 200 && c.r > 150 && c.g < 90 && c.b < 90;
}

// Ink-red pixels of an image inside a rectangle given bottom-up (window convention).
int inkIn(Image* image, const Rect& area) {
    int count = 0;
    const int h = image->getHeight();
    for (int y = int(area.getMinY()); y < int(area.getMaxY()); ++y)
        for (int x = int(area.getMinX()); x < int(area.getMaxX()); ++x)
            count += isInk(image->getPixel(x, h - 1 - y));
    return count;
}

class LessonFlowTest : public LessonTest {
protected:
    void SetUp() override {
        LessonTest::SetUp();
        UserDefault::getInstance()->setBoolForKey("key_comment", true);  // no rating prompt in the way
    }
    // Mode 1 written and its save finished: the reward is still running.
    void writeWithoutModel() {
        writeCharacter();
        saver->drain();
        headless().step();
    }
};

TEST_F(LessonFlowTest, AWholeCharacterThroughTheThreeModesEndsOnTheWritingSheet) {
    const int level = levelOf("ri4_cn");
    open(level);
    ASSERT_EQ(gameState().game_level, level);
    EXPECT_EQ(lesson()->getMode(), 0);
    EXPECT_TRUE(lesson()->getModelView()->getLetterSprite()->isVisible());
    shot("lesson_0_mode0");

    writeCharacter();
    EXPECT_NE(findInScene<WriteEndViewController>(), nullptr);
    headless().step(1.0f);
    shot("lesson_1_reward");
    headless().step(kReward - 1.0f);
    EXPECT_EQ(findInScene<WriteEndViewController>(), nullptr);
    EXPECT_EQ(lesson()->getMode(), 2);
    EXPECT_TRUE(savedPictures().empty());
    EXPECT_EQ(recordCount(), 0u);

    writeCharacter();
    headless().step(kReward);
    EXPECT_EQ(lesson()->getMode(), 1);
    EXPECT_FALSE(lesson()->getModelView()->getLetterSprite()->isVisible());
    EXPECT_TRUE(savedPictures().empty());
    EXPECT_EQ(recordCount(), 0u);
    shot("lesson_2_mode1");

    writeCharacter();
    // The picture is written on a worker; the record follows on the main thread afterwards.
    EXPECT_EQ(recordCount(), 0u);
    EXPECT_EQ(saver->pending(), 1);
    saver->drain();
    headless().step();
    EXPECT_EQ(saver->pending(), 0);
    shot("lesson_3_mode1_written");
    const std::vector<std::string> pictures = savedPictures();
    ASSERT_EQ(pictures.size(), 1u);
    Array* records = DBZihistory::sharedDBZihistory()->getAllItemByZi("ri4_cn");
    ASSERT_EQ(records->count(), 1u);
    PicInfo* record = records->at<PicInfo>(0);
    EXPECT_EQ(record->ziHistory, pictures[0]);
    EXPECT_EQ(record->title, lesson()->getWord()->title);
    EXPECT_EQ(record->thumb, lesson()->getWord()->thumb);
    EXPECT_EQ(record->date, today());
    EXPECT_EQ(DBZihistory::sharedDBZihistory()->getDispRect(), Rect(776, 168, 1200, 1200));

    // The saved picture: window-sized, the child's ink on the sheet over the model character.
    RefPtr<Image> saved = Image::create();
    ASSERT_TRUE(saved->initWithImageFile(pictures[0]));
    EXPECT_EQ(saved->getWidth(), 2048);
    EXPECT_EQ(saved->getHeight(), 1536);
    EXPECT_GT(inkIn(saved, Rect(776, 168, 1200, 1200)), 5000);
    EXPECT_EQ(inkIn(saved, Rect(0, 0, 700, 1536)), 0);

    headless().step(kReward);
    WriteFinishViewController* sheet = findInScene<WriteFinishViewController>();
    ASSERT_NE(sheet, nullptr);
    headless().step();
    shot("lesson_4_writing_sheet");
    Sprite* writing = sheet->getWritingSprite();
    ASSERT_TRUE(writing->hasTexture());
    EXPECT_EQ(writing->getContentSize(), Size(1200, 1200));
    EXPECT_NEAR(writing->getBoundingBox().size.width, 680, 0.5);
    EXPECT_EQ(writing->getPosition(), Vec2(680 + 2 * 229, 428));
    EXPECT_EQ(sheet->getElementFrame()->getPosition(), Vec2(229, 428));
    // On screen: ink on the right-hand picture, none on the illustration.
    RefPtr<Image> screen = headless().capture();
    EXPECT_GT(inkIn(screen, Rect(1138, 428, 680, 680)), 1000);
    EXPECT_EQ(inkIn(screen, Rect(229, 428, 680, 680)), 0);
}

TEST_F(LessonFlowTest, TwoCompletionsGiveTwoFilesAndTwoRecordsAndRetryWritesWithoutTheModel) {
    const int level = levelOf("shi2_cn");
    open(level);
    lesson()->setMode(1);
    writeWithoutModel();
    headless().step(kReward);
    WriteFinishViewController* sheet = findInScene<WriteFinishViewController>();
    ASSERT_NE(sheet, nullptr);

    // Retry: the hub again, straight in mode 1 with the model hidden.
    headless().tap(centreOf(sheet->getButton(WriteFinishViewController::kTagRetry)));
    headless().step();
    EXPECT_EQ(findInScene<WriteFinishViewController>(), nullptr);
    ASSERT_EQ(findInScene<UIViewXuehanzi>(), lesson());
    EXPECT_EQ(gameState().game_level, level);
    EXPECT_EQ(lesson()->getMode(), 1);
    EXPECT_FALSE(lesson()->getModelView()->getLetterSprite()->isVisible());
    EXPECT_EQ(lesson()->getGuideView()->getCurrent(), 0);

    writeWithoutModel();
    headless().step(kReward);
    ASSERT_NE(findInScene<WriteFinishViewController>(), nullptr);
    const std::vector<std::string> pictures = savedPictures();
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_NE(pictures[0], pictures[1]);
    Array* records = DBZihistory::sharedDBZihistory()->getAllItemByZi("shi2_cn");
    ASSERT_EQ(records->count(), 2u);
    EXPECT_EQ(records->at<PicInfo>(0)->ziHistory, lesson()->getWord()->ziHistory);  // newest first
    for (size_t i = 0; i < 2; ++i)
        EXPECT_TRUE(std::find(pictures.begin(), pictures.end(), records->at<PicInfo>(i)->ziHistory) !=
                    pictures.end());
    EXPECT_NE(records->at<PicInfo>(0)->ziHistory, records->at<PicInfo>(1)->ziHistory);
}

TEST_F(LessonFlowTest, APictureThatCannotBeWrittenLeavesNoRecord) {
    // A fixed clock names the picture in advance; a folder in its place makes the write fail.
    ::detail::setWallClock([] {
        timeval tv{};
        tv.tv_sec = 1772700000;
        return tv;
    });
    const int level = levelOf("shi2_cn");
    open(level);
    const std::string path = historyPicturePath("shi2_cn");
    std::filesystem::create_directories(path);
    lesson()->setMode(1);
    headless().clearLog();
    writeWithoutModel();
    ::detail::setWallClock(nullptr);
    EXPECT_EQ(recordCount(), 0u);
    EXPECT_TRUE(headless().logContains("saveWordToPic: could not write " + path + "; no record added"));
    EXPECT_TRUE(lesson()->getWord()->ziHistory.empty());
    // The lesson goes on to the sheet all the same, with no writing to show.
    headless().step(kReward);
    WriteFinishViewController* sheet = findInScene<WriteFinishViewController>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(sheet->getWritingSprite()->hasTexture());
}

TEST_F(LessonFlowTest, TheSheetWaitsForASaveThatOutlastsTheReward) {
    open(levelOf("shi2_cn"));
    lesson()->setMode(1);
    writeCharacter();
    ASSERT_EQ(saver->pending(), 1);
    lesson()->WriteEndViewControllerDidAnimateEnd(nullptr);
    saver->drain();
    // The record arrives in this frame, and only then is the sheet asked for (shown a frame later).
    headless().step();
    EXPECT_EQ(recordCount(), 1u);
    EXPECT_EQ(findInScene<WriteFinishViewController>(), nullptr);
    headless().step();
    EXPECT_NE(findInScene<WriteFinishViewController>(), nullptr);
}

}  // namespace
