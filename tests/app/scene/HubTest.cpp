// The hub around the lesson: one lesson view moved from scene to scene, the advertising through the
// host, and the rating prompt with its reward.

#include "Classes/common/ObjString.h"
#include "Classes/scene/AppCheckVersion.h"
#include "engine/ui/ControlButton.h"
#include "tests/app/FixedWallClock.h"
#include "tests/app/scene/game/LessonFixture.h"
#include "tests/support/GateAnswer.h"

using namespace engine;
using lessontest::LessonTest;
using namespace lianzi::test;

namespace {

using Calls = std::vector<RecordingHost::Call>;

// The tests share one pattern: enter() brings a level up far enough for the prompt to exist,
// answer() taps a real button on it, and adCalls() cuts the host's record down to the advertising,
// so that other host calls don't disturb the comparisons.
class HubTest : public LessonTest {
protected:
    UIViewAlert* prompt() { return findInScene<UIViewAlert>(); }
    // Opens a level and waits for the rating prompt's moment.
    void enter(int level) {
        open(level);
        headless().step(0.2f);
    }
    // Finds the button by its tag, which is its index in the dialog: 0 accepts, 1 means next time.
    // The dialog has to be gone straight after the tap, with no further frame. A failing ASSERT
    // here ends only this helper, and the test body runs on.
    void answer(int button) {
        UIViewAlert* alert = prompt();
        ASSERT_NE(alert, nullptr);
        ControlButton* target = nullptr;
        for (Node* child : alert->getChildren())
            if (auto* b = dynamic_cast<ControlButton*>(child); b && b->getTag() == button) target = b;
        ASSERT_NE(target, nullptr);
        headless().tap(centreOf(target));
        EXPECT_EQ(prompt(), nullptr);
    }
    Calls adCalls() const {
        Calls ads;
        for (const auto& call : host->calls())
            if (call.method.rfind("ad", 0) == 0) ads.push_back(call);
        return ads;
    }
};

TEST_F(HubTest, TheRatingPromptShowsFromTheFourthCharacterUntilAnswered) {
    enter(2);
    EXPECT_EQ(prompt(), nullptr);
    // Levels count from 0, so 3 is the fourth character and 2 above is still the third.
    enter(3);
    UIViewAlert* alert = prompt();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->getTag(), 200);
    EXPECT_EQ(alert->getDelegate(), MapLayer::sharedMapLayer());
    // Left unanswered, it goes with the scene and comes back at the next entry.
    enter(4);
    EXPECT_NE(prompt(), nullptr);
}

TEST_F(HubTest, AcceptingOpensTheStoreOnlyThroughTheGateAndPaysFiftyStarsOnlyThen) {
    const struct {
        GateAnswer answer;
        bool passes;
    } cases[] = {{GateAnswer::Right, true}, {GateAnswer::WrongThrice, false}, {GateAnswer::Close, false}};
    // The prompt's return depends on the calendar day, so the test sets the time itself; with the
    // real clock, a run around midnight could change the result.
    FixedWallClock clock;
    clock.setZone("UTC");
    clock.at(2027, 1, 4, 10, 0, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(gateAnswerName(c.answer));
        // Each case writes its answer to the stored defaults. Both keys are removed and the gold
        // is set back before restart(), so that the new app starts from 7 stars and an unanswered
        // prompt.
        UserDefault::getInstance()->deleteValueForKey("key_comment");
        UserDefault::getInstance()->deleteValueForKey("key_comment_later_day");
        UserDefault::getInstance()->setIntegerForKey("key_gold", 7);
        restart();
        host->clearCalls();
        AppCheckVersion::sharedAppCheckVersion()->setStrVersionUrl(
            ObjString::create("https://store.example/app"));
        enter(3);
        answer(0);
        EXPECT_TRUE(host->callsTo("openurl").empty()) << "nothing before the gate";
        EXPECT_EQ(gameState().gold, 7);
        answerGate(headless(), c.answer);
        // A passed gate must give exactly one openurl call with this address; a refused or closed
        // one gives an empty list.
        const Calls opened = c.passes ? Calls{{"openurl", {"https://store.example/app"}}} : Calls{};
        EXPECT_EQ(host->callsTo("openurl"), opened);
        // The reward is 50 stars: 7 + 50 = 57. Without the pass the 7 stay untouched, in memory
        // and in the stored value below.
        EXPECT_EQ(gameState().gold, c.passes ? 57 : 7);
        EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("key_gold"), c.passes ? 57 : 7);
        EXPECT_EQ(UserDefault::getInstance()->getBoolForKey("key_comment"), c.passes);
        AppCheckVersion::sharedAppCheckVersion()->setStrVersionUrl(nullptr);
        // Not again in this run, nor in a later one the same day; a refused gate puts it off to
        // the next day, an accepted rating for good.
        enter(5);
        EXPECT_EQ(prompt(), nullptr);
        restart();
        enter(5);
        EXPECT_EQ(prompt(), nullptr);
        // Only 23 hours after the answer but on the next date, so it is the change of day that
        // counts and not a full 24 hours.
        clock.at(2027, 1, 5, 9, 0, 0);
        restart();
        enter(5);
        EXPECT_EQ(prompt() != nullptr, !c.passes);
        // Still 57 after two restarts: the reward was stored, and it was paid once.
        EXPECT_EQ(gameState().gold, c.passes ? 57 : 7);
        // Back to the 4th for the next case. Left on the 5th, its refusal would fall on the same
        // day as its last check, and the prompt would rightly stay away.
        clock.at(2027, 1, 4, 10, 0, 0);
    }
}

TEST_F(HubTest, AcceptingWithNoStorePageKnownPaysAtOnceAndOpensNothing) {
    gameState().gold = 7;
    enter(3);
    answer(0);
    EXPECT_EQ(ParentalGateViewController::current(), nullptr) << "nothing to open, nothing to ask";
    EXPECT_EQ(gameState().gold, 57);
    EXPECT_TRUE(UserDefault::getInstance()->getBoolForKey("key_comment"));
    EXPECT_TRUE(host->callsTo("openurl").empty());
}

TEST_F(HubTest, NextTimePutsThePromptOffUntilTheNextDay) {
    FixedWallClock clock;
    clock.setZone("Asia/Shanghai");
    clock.at(2027, 1, 4, 15, 59, 0);  // 23:59 in Shanghai
    enter(3);
    answer(1);
    EXPECT_EQ(gameState().gold, 0);
    EXPECT_FALSE(UserDefault::getInstance()->getBoolForKey("key_comment"));
    EXPECT_TRUE(host->callsTo("openurl").empty());
    EXPECT_EQ(ParentalGateViewController::current(), nullptr);
    enter(4);
    EXPECT_EQ(prompt(), nullptr);
    restart();
    enter(4);
    EXPECT_EQ(prompt(), nullptr) << "the same day, in another run";
    // Two minutes after the answer it is 00:01 on the 5th in Shanghai (16:01 + 8 hours), while the
    // UTC date is still the 4th. The prompt returns only if days are counted in the local zone.
    clock.at(2027, 1, 4, 16, 1, 0);  // past midnight there
    restart();
    enter(4);
    EXPECT_NE(prompt(), nullptr);
}

TEST_F(HubTest, OtherDialogsAnswersDoNothing) {
    enter(3);
    UIViewAlert* other = UIViewAlert::create("t", "m", Array::create());
    other->setTag(201);
    // Index 0 would accept the rating if it came from the prompt. Tag 201 instead of 200 is what
    // must make the hub ignore it, so nothing is marked as asked and no stars are paid.
    MapLayer::sharedMapLayer()->viewAlertClick(other, 0);
    EXPECT_FALSE(MapLayer::sharedMapLayer()->getRatingAsked());
    EXPECT_EQ(gameState().gold, 0);
}

TEST_F(HubTest, TheLessonViewMovesFromHubToHubAndNeverHasTwoParents) {
    // Marks the rating as already given, so no prompt covers the lesson's buttons.
    UserDefault::getInstance()->setBoolForKey("key_comment", true);
    open(5);
    // The reference keeps the first screen alive after its scene is replaced, so that the end of
    // the test can look inside it and find both the hub and the lesson gone.
    RefPtr<Node> firstHub = lesson()->getParent()->getParent();  // the first GameViewController
    for (int i = 0; i < 3; ++i) {
        press(UIViewXuehanzi::kBtnNext);
        headless().step();
        Scene* scene = Director::getInstance()->getRunningScene();
        MapLayer* hub = MapLayer::sharedMapLayer();
        EXPECT_EQ(lesson()->getParent(), hub);
        ASSERT_NE(hub->getParent(), nullptr);
        EXPECT_EQ(hub->getParent()->getParent(), scene);
        EXPECT_EQ(findIn<UIViewXuehanzi>(scene), lesson());
        // Opened at 5, the three presses lead to levels 6, 7 and 8.
        EXPECT_EQ(gameState().game_level, 6 + i);
    }
    EXPECT_EQ(findIn<MapLayer>(firstHub), nullptr);
    EXPECT_EQ(findIn<UIViewXuehanzi>(firstHub), nullptr);
}

TEST_F(HubTest, ShowsTheBannerWhileOnTheStageAndAnInterstitialAtEveryEntry) {
    UserDefault::getInstance()->setBoolForKey("key_comment", true);
    const std::string key = LIANZI_AD_APP_KEY;
    ASSERT_EQ(key.size(), 32u);
    open(3);
    EXPECT_EQ(adCalls(), (Calls{{"adIndsert_setAppIdOrKey", {key, " "}},
                                {"adBanner_setAppIdOrKey", {key, " "}},
                                {"adBanner_show", {"true", "0"}},
                                {"adIndsert_show", {}}}));
    host->clearCalls();
    press(UIViewXuehanzi::kBtnNext);
    headless().step();
    // The ad objects are made once; leaving hides the banner, entering shows both again.
    EXPECT_EQ(
        adCalls(),
        (Calls{{"adBanner_show", {"false", "0"}}, {"adBanner_show", {"true", "0"}}, {"adIndsert_show", {}}}));
    host->clearCalls();
    // An empty scene has no hub to enter, so only the leaving half of the previous sequence
    // remains: the banner is hidden and nothing is shown.
    headless().run(Scene::create());
    headless().step();
    EXPECT_EQ(adCalls(), (Calls{{"adBanner_show", {"false", "0"}}}));
}

// The banner is the process's; the hub that reports to it is its app's. Once that app has ended
// (its hub gone), the banner reports to nobody until the next app's hub takes it.
TEST_F(HubTest, TheBannerReportsToNoHubOnceTheHubsAppHasEnded) {
    UserDefault::getInstance()->setBoolForKey("key_comment", true);
    open(3);
    AdBanner* banner = MapLayer::sharedMapLayer()->getBanner();
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->getDelegate(), MapLayer::sharedMapLayer());
    restart();
    headless().step();  // the last references to the old hub go with the frame
    EXPECT_EQ(banner->getDelegate(), nullptr);
    open(3);
    // The pointer is the one taken before the restart, so the new hub has attached itself to the
    // same banner object.
    EXPECT_EQ(banner->getDelegate(), MapLayer::sharedMapLayer());
}

TEST_F(HubTest, WithAdsOffTheHostHearsNoAdCall) {
    UserDefault::getInstance()->setBoolForKey("key_comment", true);
    // Set before the first open(), because entering the hub is what makes the ad objects; here
    // neither is made, as the null checks at the end confirm.
    gameState().app_is_no_ad = true;
    open(3);
    press(UIViewXuehanzi::kBtnNext);
    headless().step();
    headless().run(Scene::create());
    headless().step();
    EXPECT_TRUE(adCalls().empty());
    EXPECT_EQ(MapLayer::sharedMapLayer()->getBanner(), nullptr);
    EXPECT_EQ(MapLayer::sharedMapLayer()->getInsert(), nullptr);
}

TEST_F(HubTest, AGameTheHubDoesNotKnowHostsNothingAndHasNoLevels) {
    // The name is replaced before parserGuanka() runs, which then finds 0 levels for it. Opening
    // level 0 still has to work, leaving a hub without children.
    gameState().arrayGameName->replaceObjectAtIndex(0, ObjString::create("拼图"));
    MapLayer::sharedMapLayer()->parserGuanka();
    EXPECT_EQ(MapLayer::sharedMapLayer()->getTotalLevel(), 0);
    open(0);
    EXPECT_EQ(findInScene<UIViewXuehanzi>(), nullptr);
    EXPECT_EQ(MapLayer::sharedMapLayer()->getChildrenCount(), 0u);
}

}  // namespace
