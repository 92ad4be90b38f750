// The reward panel and the writing sheet on their own.

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

#include "Classes/scene/game/WriteEndViewController.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "tests/app/scene/game/LessonFixture.h"

using namespace engine;
using lessontest::LessonTest;

namespace {

struct EndRecorder : WriteEndViewControllerDelegate {
    int ends = 0;
    void WriteEndViewControllerDidAnimateEnd(WriteEndViewController*) override { ++ends; }
};

using WriteEndTest = LessonTest;

TEST_F(WriteEndTest, FliesForThreeSecondsWithThreeFireworksThenReportsOnceAndCloses) {
    headless().run(Scene::create());
    EndRecorder recorder;
    RefPtr<WriteEndViewController> panel = WriteEndViewController::create();
    panel->setDelegate(&recorder);
    audio()->clearCalls();
    panel->show();
    EXPECT_EQ(audio()->effectsPlayed(), std::vector<std::string>{"data/qiaolumen/sound/se_correct.wav"});
    EXPECT_EQ(panel->getObjectSprite()->getPosition(), Vec2(40, 1536 - 340 - 40));
    EXPECT_EQ(panel->getFireworks(1)->getPosition(), Vec2(80, 440));
    EXPECT_EQ(panel->getFireworks(2)->getPosition(), Vec2(844, 80));
    EXPECT_EQ(panel->getFireworks(3)->getPosition(), Vec2(1608, 440));
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(panel->getFireworks(i)->getOpacity(), 0);

    // Fireworks i lights up from 0.5 * i seconds on, for one second.
    headless().step(0.8f);
    EXPECT_GT(panel->getFireworks(1)->getOpacity(), 100);
    EXPECT_EQ(panel->getFireworks(2)->getOpacity(), 0);
    headless().step(1.0f);
    EXPECT_EQ(panel->getFireworks(1)->getOpacity(), 0);
    EXPECT_GT(panel->getFireworks(3)->getOpacity(), 100);
    shot("reward_panel");
    headless().step(1.0f);  // 2.8 s
    EXPECT_EQ(recorder.ends, 0);
    EXPECT_EQ(panel->getParent(), Director::getInstance()->getRunningScene());
    headless().step(0.3f);
    EXPECT_EQ(recorder.ends, 1);
    EXPECT_EQ(panel->getParent(), nullptr);
    EXPECT_EQ(panel->getObjectSprite()->getPosition(), Vec2(2048 - 300 - 40, 768));
    headless().step(2.0f);
    EXPECT_EQ(recorder.ends, 1);
}

// A delegate that leaves for another screen, as the lesson does after the third writing.
struct SceneChanger : WriteEndViewControllerDelegate {
    Scene* next = nullptr;
    void WriteEndViewControllerDidAnimateEnd(WriteEndViewController*) override {
        next = Scene::create();
        Director::getInstance()->replaceScene(next);
    }
};

TEST_F(WriteEndTest, LeavingForAnotherScreenTakesThePanelAlongInsteadOfShowingTheOldOneUndimmed) {
    Scene* first = Scene::create();
    headless().run(first);
    SceneChanger changer;
    RefPtr<WriteEndViewController> panel = WriteEndViewController::create();
    panel->setDelegate(&changer);
    panel->show();
    headless().step(WriteEndViewController::kDuration - 0.1f);
    ASSERT_EQ(changer.next, nullptr);
    // The frame of the end: the new scene is asked for, the panel stays over the old one.
    while (!changer.next) headless().step();
    EXPECT_EQ(panel->getParent(), first);
    EXPECT_FALSE(panel->isClosed());
    headless().step();
    EXPECT_EQ(Director::getInstance()->getRunningScene(), changer.next);
    EXPECT_TRUE(changer.next->getChildren().empty());
}

// The reward's pictures decoded ahead: in the cache once the loads are done, held there across a
// scene change while their holder lives, let go after it; a holder gone first cancels its loads.
TEST_F(WriteEndTest, PicturesLoadedAheadStayCachedWhileHeldAndGoAfter) {
    headless().run(Scene::create());
    auto cached = [] {
        int n = 0;
        for (const std::string& path : WriteEndPictures::paths())
            n += TextureCache::getInstance()->getTextureForKey(
                     FileUtils::getInstance()->fullPathForFilename(path)) != nullptr;
        return n;
    };
    const int all = int(WriteEndPictures::paths().size());
    ASSERT_EQ(all, 6);
    TextureCache::getInstance()->removeUnusedTextures();
    ASSERT_EQ(cached(), 0);
    {
        // Gone before a single frame: its loads report to nobody.
        WriteEndPictures early;
    }
    headless().frames(3);
    auto pictures = std::make_unique<WriteEndPictures>();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (cached() < all && std::chrono::steady_clock::now() < end) {
        headless().step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(cached(), all);
    // A scene change drops what only the cache holds: not these.
    Director::getInstance()->replaceScene(Scene::create());
    headless().frames(2);
    EXPECT_EQ(cached(), all);
    // A reward made now draws them.
    RefPtr<WriteEndViewController> panel = WriteEndViewController::create();
    EXPECT_EQ(panel->getFireworks(1)->getTexture(),
              TextureCache::getInstance()->getTextureForKey(
                  FileUtils::getInstance()->fullPathForFilename(WriteEndPictures::paths()[3])));
    panel = nullptr;
    pictures.reset();
    Director::getInstance()->replaceScene(Scene::create());
    headless().frames(2);
    EXPECT_EQ(cached(), 0);
}

using SheetTest = LessonTest;

TEST_F(SheetTest, PlacesTheIllustrationTheButtonsAndTheTitle) {
    gameState().game_level = 3;
    headless().run(WriteFinishViewController::scene(nullptr));
    WriteFinishViewController* sheet = findInScene<WriteFinishViewController>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->getMargin(), 229);
    EXPECT_EQ(sheet->getTopBarHeight(), 240);
    EXPECT_EQ(sheet->getElementFrame()->getPosition(), Vec2(229, 428));
    EXPECT_EQ(sheet->getElementPicture()->getPosition(), Vec2(229, 428));
    EXPECT_NEAR(sheet->getElementPicture()->getBoundingBox().size.width, 680, 0.5);
    EXPECT_EQ(sheet->getButton(0)->getPosition(), Vec2(40, 1336));
    EXPECT_EQ(sheet->getButton(1)->getPosition(), Vec2(229, 228));
    EXPECT_EQ(sheet->getButton(2)->getPosition(), Vec2(229 + 156 + 40, 228));
    EXPECT_EQ(sheet->getTitleLabel()->getString(), "练字薄");
    EXPECT_EQ(sheet->getTitleLabel()->getContentSize().width, 2048);
    EXPECT_FALSE(sheet->getWritingSprite()->hasTexture());
}

TEST_F(SheetTest, BackAndHistoryButtonsLeaveForTheGridAndTheRecords) {
    gameState().game_level = 3;
    for (int tag : {0, 1}) {
        SCOPED_TRACE(tag);
        headless().run(WriteFinishViewController::scene(nullptr));
        WriteFinishViewController* sheet = findInScene<WriteFinishViewController>();
        ASSERT_NE(sheet, nullptr);
        screens.clear();
        audio()->clearCalls();
        headless().tap(centreOf(sheet->getButton(tag)));
        EXPECT_EQ(screens, std::vector<AppScreen>{tag == 0 ? AppScreen::LevelSelect : AppScreen::ZiHistory});
        EXPECT_EQ(audio()->effectsPlayed(), std::vector<std::string>{"data/qiaolumen/sound/se_button.wav"});
    }
}

// A record from the records browser: its own picture, cut by the rectangle of the latest save.
TEST_F(SheetTest, ShowsARecordsOwnPictureCutByTheLatestDisplayRectangle) {
    const std::string path = headless().tempDir() + "/record.png";
    RefPtr<Image> picture = Image::create();
    std::vector<unsigned char> pixels(2048 * 1536 * 4, 0);
    // Rows top first: the rectangle (776, 168, 1200, 1200) bottom-up is rows 168..1367 from the top.
    for (int y = 168; y < 1368; ++y)
        for (int x = 776; x < 1976; ++x) {
            unsigned char* p = &pixels[(size_t(y) * 2048 + x) * 4];
            p[0] = 20, p[1] = 200, p[2] = 40, p[3] = 255;
        }
    ASSERT_TRUE(picture->initWithRawData(pixels.data(), 2048, 1536));
    ASSERT_TRUE(picture->saveToFile(path));
    DBZihistory::sharedDBZihistory()->setDispRect(Rect(776, 168, 1200, 1200));

    RefPtr<PicInfo> record = PicInfo::create();  // kept across frames
    record->ziHistory = path;
    gameState().game_level = 3;
    headless().run(WriteFinishViewController::scene(record));
    headless().step();
    WriteFinishViewController* sheet = findInScene<WriteFinishViewController>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->getWritingSprite()->getTextureRect(), Rect(776, 168, 1200, 1200));
    EXPECT_EQ(sheet->getWritingSprite()->getPosition(), Vec2(1138, 428));
    // The whole shown square is the green area; the window around it is not.
    EXPECT_TRUE(lianzi::test::colorNear(headless().pixelAt(1140, 430), Color4B(20, 200, 40, 255), 8));
    EXPECT_TRUE(lianzi::test::colorNear(headless().pixelAt(1815, 1105), Color4B(20, 200, 40, 255), 8));
    EXPECT_FALSE(lianzi::test::colorNear(headless().pixelAt(1825, 1115), Color4B(20, 200, 40, 255), 40));

    // A missing picture leaves the writing empty.
    record->ziHistory = headless().tempDir() + "/missing.png";
    headless().run(WriteFinishViewController::scene(record));
    EXPECT_FALSE(findInScene<WriteFinishViewController>()->getWritingSprite()->hasTexture());
}

// A sheet built ahead (while the reward runs) is shown only for what it was built for: when the
// character, the record or its picture changed since, the sheet shown is built for them now.
TEST_F(SheetTest, ASheetBuiltAheadIsShownOnlyForTheCharacterAndPictureItWasBuiltFor) {
    auto pictureOf = [](int level) { return gameState().arrayWords->at<PicInfo>(size_t(level))->picElement; };
    ASSERT_NE(pictureOf(3), pictureOf(5));
    const std::string first = headless().tempDir() + "/first.png",
                      second = headless().tempDir() + "/second.png";
    for (const auto& [path, green] : {std::pair<std::string, uint8_t>{first, 200}, {second, 90}}) {
        RefPtr<Image> picture = Image::create();
        std::vector<unsigned char> pixels(64 * 64 * 4, 255);
        for (size_t i = 1; i < pixels.size(); i += 4) pixels[i] = green;
        ASSERT_TRUE(picture->initWithRawData(pixels.data(), 64, 64));
        ASSERT_TRUE(picture->saveToFile(path));
    }
    struct Case {
        const char* name;
        std::function<void(RefPtr<PicInfo>&)> change;
        int level;
        const char* shows;
    } cases[] = {
        {"nothing changed", [](RefPtr<PicInfo>&) {}, 3, "first"},
        {"another character", [](RefPtr<PicInfo>&) { gameState().game_level = 5; }, 5, "first"},
        {"the record's picture", [&](RefPtr<PicInfo>& r) { r->ziHistory = second; }, 3, "second"},
        // Of a character that has left the course: nothing to write again.
        {"another record with the same picture",
         [&](RefPtr<PicInfo>& r) {
             r = PicInfo::create();
             r->keyZi = "gone_cn";
             r->ziHistory = first;
         },
         3, "first"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gameState().game_level = 3;
        RefPtr<PicInfo> record = PicInfo::create();
        record->keyZi = gameState().arrayWords->at<PicInfo>(3)->keyZi;
        record->ziHistory = first;
        WriteFinishViewController::prepareScene(record);
        c.change(record);
        headless().run(WriteFinishViewController::scene(record));
        headless().step();
        WriteFinishViewController* sheet = findInScene<WriteFinishViewController>();
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->getElementPicture()->getTexture(),
                  TextureCache::getInstance()->getTextureForKey(
                      FileUtils::getInstance()->fullPathForFilename(pictureOf(c.level))));
        const Vec2 inside = sheet->getWritingSprite()->getPosition() + Vec2(10, 10);
        const uint8_t green = std::string(c.shows) == "first" ? 200 : 90;
        EXPECT_TRUE(lianzi::test::colorNear(headless().pixelAt(int(inside.x), int(inside.y)),
                                            Color4B(255, green, 255, 255), 8));
        EXPECT_EQ(sheet->getButton(WriteFinishViewController::kTagRetry)->isVisible(),
                  record->keyZi != "gone_cn");
    }
    WriteFinishViewController::forgetPreparedScene();
}

// The title is rendered once for a window and moves from sheet to sheet; two sheets that stand at
// once (one built ahead, one asked for) have a title each.
TEST_F(SheetTest, SheetsStandingAtOnceHaveATitleEach) {
    gameState().game_level = 3;
    WriteFinishViewController::prepareTitle();
    RefPtr<Scene> one = WriteFinishViewController::scene(nullptr);
    RefPtr<Scene> other = WriteFinishViewController::scene(nullptr);
    auto sheetOf = [](Scene* scene) {
        return static_cast<WriteFinishViewController*>(scene->getChildren()[0]);
    };
    for (Scene* scene : {one.get(), other.get()}) {
        WriteFinishViewController* sheet = sheetOf(scene);
        ASSERT_NE(sheet->getTitleLabel(), nullptr);
        EXPECT_EQ(sheet->getTitleLabel()->getParent(), sheet);
        EXPECT_EQ(sheet->getTitleLabel()->getString(), "练字薄");
    }
    EXPECT_NE(sheetOf(one)->getTitleLabel(), sheetOf(other)->getTitleLabel());
}

// The title kept for a window outlives the engine it was rendered by: a sheet of the next run
// still shows it (rendered again by that engine).
TEST_F(SheetTest, TheTitleKeptForAWindowIsRenderedAnewForTheNextEngine) {
    gameState().game_level = 3;
    headless().run(WriteFinishViewController::scene(nullptr));
    headless().step();
    headless().run(Scene::create());
    headless().step();
    m_headless.reset();
    m_headless = std::make_unique<lianzi::test::Headless>(int(windowSize().width), int(windowSize().height));
    headless().run(WriteFinishViewController::scene(nullptr));
    headless().step();
    WriteFinishViewController* sheet = findInScene<WriteFinishViewController>();
    ASSERT_NE(sheet, nullptr);
    // Its letters are on the window: the title's colour somewhere along its middle row.
    const Rect box = sheet->getTitleLabel()->getBoundingBox();
    bool inked = false;
    for (int x = int(box.getMinX()); x < int(box.getMaxX()) && !inked; x += 2)
        inked = lianzi::test::colorNear(headless().pixelAt(x, int(box.getMidY())), Color4B(37, 101, 130, 255),
                                        30);
    EXPECT_TRUE(inked);
}

}  // namespace
