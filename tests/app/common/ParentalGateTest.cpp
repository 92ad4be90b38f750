// The parental gate: its questions and answers, the panel that asks them over any screen, and the
// host bridge's links, which open only once it is passed.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Classes/common/HostBridge.h"
#include "Classes/common/ParentalGate.h"
#include "Classes/common/ParentalGateViewController.h"
#include "Classes/common/SizeClass.h"
#include "engine/render/Label.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ControlButton.h"
#include "tests/support/GateAnswer.h"
#include "tests/support/OnlineFixture.h"

using namespace engine;
using namespace lianzi::test;

namespace {

using State = ParentalGate::State;

// Shared edges count as inside, so a key flush with the border of its box still passes.
bool inside(const Rect& outer, const Rect& inner) {
    return inner.getMinX() >= outer.getMinX() && inner.getMaxX() <= outer.getMaxX() &&
           inner.getMinY() >= outer.getMinY() && inner.getMaxY() <= outer.getMaxY();
}

TEST(ParentalGateWords, NumbersReadAsTheyAreWritten) {
    // The rows cover the forms that differ: ten has no leading one (十, not 一十), whole tens end
    // without a digit, and a single digit stands alone. 0 and 100 give an empty string.
    const struct {
        int number;
        const char* words;
    } cases[] = {{10, "十"},     {11, "十一"},   {15, "十五"}, {20, "二十"}, {40, "四十"},
                 {72, "七十二"}, {99, "九十九"}, {7, "七"},    {0, ""},      {100, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(ParentalGate::numberInWords(c.number), c.words);
    }
}

TEST(ParentalGateWords, EveryQuestionSaysItsOwnNumber) {
    // Each number the gate can ask is read back out of the question's text and then typed as the
    // answer, so wording and checking must agree over the whole range, both ends included.
    for (int n = ParentalGate::kLowest; n <= ParentalGate::kHighest; ++n) {
        SCOPED_TRACE(n);
        ParentalGate gate(n);
        EXPECT_EQ(numberInQuestion(gate.question()), n) << gate.question();
        // The digits go in from the highest: 72 becomes "72", which presses 7 and then 2.
        for (char c : std::to_string(n)) gate.pressDigit(c - '0');
        EXPECT_EQ(gate.confirm(), State::Passed);
    }
}

TEST(ParentalGateWords, ANewGateAsksATwoDigitNumberNeverTheSameTwiceInARow) {
    std::set<int> seen;
    // 0 lies outside the range asked, so the first pick has no number to avoid.
    int previous = 0;
    for (uint32_t r = 0; r < 500; ++r) {
        // The unsigned product wraps at 32 bits, which spreads the small values of r over the full
        // range: r = 1 gives 2654435761 and r = 2 gives 1013904226. The inputs are the same in
        // every run, so a failure can be repeated.
        const int n = ParentalGate::pickNumber(r * 2654435761u, previous);
        ASSERT_GE(n, 10);
        ASSERT_LE(n, 99);
        ASSERT_NE(n, previous);
        seen.insert(n);
        previous = n;
    }
    // The same random value right after itself still gives another number.
    const int first = ParentalGate::pickNumber(12345, 0);
    EXPECT_NE(ParentalGate::pickNumber(12345, first), first);
    // There are 90 possible numbers and 500 picks, so 60 leaves room for an uneven spread but
    // still catches a pick that circles among a few.
    EXPECT_GT(seen.size(), 60u) << "questions should vary";
}

// Key presses: digits, 'd' delete, '=' confirm, 'x' close.
State press(ParentalGate& gate, const std::string& keys) {
    // Keys are sent even after the gate is over, which is how the cases show that late ones have
    // no effect. A character that stands for no key is skipped. The state returned is the one
    // after the last key.
    for (char k : keys) {
        if (k >= '0' && k <= '9')
            gate.pressDigit(k - '0');
        else if (k == 'd')
            gate.pressDelete();
        else if (k == '=')
            gate.confirm();
        else if (k == 'x')
            gate.close();
    }
    return gate.state();
}

// A wrong confirmation costs one of three tries and clears the entry. In "27=72=" the first "="
// leaves two tries and an empty entry, and the second passes with those two tries and "72" still
// in place.
TEST(ParentalGateAnswers, RightPassesThreeWrongFailAndNothingCountsOnceOver) {
    const struct {
        const char* keys;  // for the question 72
        State state;
        int triesLeft;
        // What is left of the entry at the end. Passing or closing keeps it, so "7x2=" ends with
        // "7": the 2 and the confirmation come after the close and are ignored.
        const char* entry;
    } cases[] = {
        {"72=", State::Passed, 3, "72"},     {"27=", State::Asking, 2, ""},
        {"27=72=", State::Passed, 2, "72"},  {"1=2=3=", State::Failed, 0, ""},
        {"1=2=3=72=", State::Failed, 0, ""},  // no answer counts after the third wrong one
        {"=", State::Asking, 3, ""},          // an empty entry costs no try
        {"723", State::Asking, 3, "72"},      // two digits at most
        {"79d2=", State::Passed, 3, "72"},   {"d", State::Asking, 3, ""},
        {"x", State::Closed, 3, ""},         {"7x2=", State::Closed, 3, "7"},
        {"72=x", State::Passed, 3, "72"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        // A new gate for each case, with its number fixed, so that neither tries nor digits carry
        // over from the case before.
        ParentalGate gate(72);
        EXPECT_EQ(press(gate, c.keys), c.state);
        EXPECT_EQ(gate.triesLeft(), c.triesLeft);
        EXPECT_EQ(gate.entry(), c.entry);
    }
}

// ---- The panel ---------------------------------------------------------------------------------

class ParentalGatePanelTest : public OnlineTest {
protected:
    void SetUp() override {
        OnlineTest::SetUp();
        // The panel needs a running scene to appear over; without one a link is refused at once.
        headless().run(Scene::create());
    }
    void TearDown() override {
        // The current gate is reached through a static call and not owned by the fixture, so one
        // left up by a test that stopped early is closed here, before the base fixture's own
        // teardown.
        if (ParentalGateViewController* gate = ParentalGateViewController::current()) gate->close();
        OnlineTest::TearDown();
    }
    // Collects the first argument of each "openurl" call the host has recorded, in order. Clearing
    // the host's calls empties this list too.
    std::vector<std::string> opened() {
        std::vector<std::string> urls;
        for (const auto& call : host().callsTo("openurl")) urls.push_back(call.args.at(0));
        return urls;
    }
};

TEST_F(ParentalGatePanelTest, ALinkOpensOnlyOnceTheGateIsPassed) {
    const struct {
        GateAnswer answer;
        bool opens;
    } cases[] = {{GateAnswer::Right, true}, {GateAnswer::WrongThrice, false}, {GateAnswer::Close, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(gateAnswerName(c.answer));
        // The host's record runs on through the loop; without clearing it, the link opened by the
        // Right case would be counted in the two cases after it.
        host().clearCalls();
        int openedCalls = 0, refusedCalls = 0;
        openUrl(
            "https://example.org/?q=学", [&] { ++openedCalls; }, [&] { ++refusedCalls; });
        headless().step();
        // ASSERT, because answering below needs a panel to answer on.
        ASSERT_NE(ParentalGateViewController::current(), nullptr);
        EXPECT_TRUE(opened().empty()) << "nothing before the answer";
        answerGate(headless(), c.answer);
        headless().step();
        EXPECT_EQ(opened(), c.opens ? std::vector<std::string>{"https://example.org/?q=学"}
                                    : std::vector<std::string>{});
        // Exactly one of the two callbacks runs, once, whichever way the gate ends. Three wrong
        // answers and a close both count as a refusal.
        EXPECT_EQ(openedCalls, c.opens ? 1 : 0);
        EXPECT_EQ(refusedCalls, c.opens ? 0 : 1);
    }
}

TEST_F(ParentalGatePanelTest, NullIsOpenedAsEmptyAndTheBackKeyClosesTheGate) {
    // A null link still asks the gate, and after a right answer it reaches the host as an empty
    // string.
    openUrl(nullptr);
    headless().step();
    answerGate(headless(), GateAnswer::Right);
    EXPECT_EQ(opened(), std::vector<std::string>{""});

    host().clearCalls();
    openUrl("https://example.org/");
    headless().step();
    // The back key ends the gate as a refusal: the panel is gone and the link has not reached the
    // host.
    headless().backKey();
    EXPECT_EQ(ParentalGateViewController::current(), nullptr);
    EXPECT_TRUE(opened().empty());
}

TEST_F(ParentalGatePanelTest, AWrongAnswerLeavesTheSameQuestionWithOneTryLessAndAnEmptyEntry) {
    openUrl("https://example.org/");
    headless().step();
    ParentalGateViewController* gate = ParentalGateViewController::current();
    ASSERT_NE(gate, nullptr);
    // A copy of the text, so that it can be compared with what the label shows after the wrong
    // answer.
    const std::string question = gate->getQuestionLabel()->getString();
    const int number = numberInQuestion(question);
    // The wrong answer must have two digits as well, since the entry takes no more: 72 is answered
    // with 73, but 99 with 98 because 100 would not fit.
    typeOnGate(headless(), number == 99 ? 98 : number + 1);
    ASSERT_EQ(ParentalGateViewController::current(), gate);
    EXPECT_EQ(gate->getQuestionLabel()->getString(), question);
    EXPECT_EQ(gate->getGate().triesLeft(), 2);
    // Each digit still to come shows as an underscore. For the question 72 the next tap turns "_
    // _" into "7 _".
    EXPECT_EQ(gate->getEntryLabel()->getString(), "_ _");
    tapGateKey(headless(), ParentalGateViewController::kTagDigit + number / 10);
    EXPECT_EQ(gate->getEntryLabel()->getString(), std::to_string(number / 10) + " _");
    // Empties the entry before the full answer is typed. With the 7 of 72 left in, typing 72 would
    // fill the entry with 77 and drop the 2.
    tapGateKey(headless(), ParentalGateViewController::kTagDelete);
    typeOnGate(headless(), number);
    EXPECT_EQ(opened().size(), 1u);
}

TEST_F(ParentalGatePanelTest, StrayTapsOutsideTheKeysOpenNothingAndASecondLinkWaitsForNoGate) {
    int pressed = 0;
    ControlButton* below = ControlButton::create("下面", "fonts/hkww.ttf", 40);
    // With its anchor and position at the lower left corner, the button covers 1024 x 768, so a
    // tap that got past the gate would be counted wherever it landed.
    below->setPreferredSize(Size(1024, 768));
    below->setAnchorPoint(Vec2(0, 0));
    below->setPosition(Vec2(0, 0));
    below->addHandlerForControlEvents([&](Ref*, ControlEvent) { ++pressed; }, ControlEvent::TOUCH_UP_INSIDE);
    Director::getInstance()->getRunningScene()->addChild(below);
    headless().step();
    // Shows first that the button does hear a tap at all; otherwise a count that stays at 1 under
    // the gate would prove nothing.
    headless().tap(Vec2(10, 10));
    ASSERT_EQ(pressed, 1);

    openUrl("https://example.org/first");
    headless().step();
    ParentalGateViewController* gate = ParentalGateViewController::current();
    ASSERT_NE(gate, nullptr);
    // A child's taps all over the window: around the box, on the heading, on the question.
    bool refusedSecond = false;
    // The refusal comes within the call, before another frame runs, and the second link is not
    // kept for later: only the first one opens at the end.
    openUrl("https://example.org/second", {}, [&] { refusedSecond = true; });
    EXPECT_TRUE(refusedSecond) << "one gate at a time";
    const Rect box = gate->getBoxFrame();
    for (const Vec2& p : {Vec2(5, 5), Vec2(1019, 763), Vec2(box.getMidX(), box.getMaxY() - 5),
                          Vec2(box.getMidX(), gate->getQuestionLabel()->getPositionY() + 5)})
        headless().tap(p);
    EXPECT_EQ(pressed, 1) << "nothing under the gate hears a touch";
    EXPECT_EQ(ParentalGateViewController::current(), gate);
    EXPECT_TRUE(opened().empty());
    answerGate(headless(), GateAnswer::Right);
    EXPECT_EQ(opened(), std::vector<std::string>{"https://example.org/first"});
}

TEST_F(ParentalGatePanelTest, AGateLeftByItsSceneIsRefusedAndTheNextOneShows) {
    bool refused = false;
    openUrl("https://example.org/", {}, [&] { refused = true; });
    headless().step();
    ASSERT_NE(ParentalGateViewController::current(), nullptr);
    // The gate goes away with its scene and has no answer. That must run the refusal callback and
    // clear the current gate, or the next link would be turned away as a second one.
    Director::getInstance()->replaceScene(Scene::create());
    headless().frames(3);
    EXPECT_TRUE(refused);
    EXPECT_EQ(ParentalGateViewController::current(), nullptr);
    openUrl("https://example.org/again");
    headless().step();
    answerGate(headless(), GateAnswer::Right);
    EXPECT_EQ(opened(), std::vector<std::string>{"https://example.org/again"});
}

TEST(ParentalGateNoScreen, WithNoSceneToAskOnNothingOpens) {
    auto owned = std::make_unique<RecordingHost>();
    // Ownership moves to Host on the next line, so this plain pointer is kept for reading the
    // recorded calls. It is used only before the instance is set to null at the end.
    RecordingHost* host = owned.get();
    Host::setInstance(std::move(owned));
    Headless headless(1024, 768);  // a director, but no scene run yet
    bool refused = false;
    openUrl("https://example.org/", {}, [&] { refused = true; });
    // Checked without stepping a frame: with no scene, the refusal is given inside openUrl itself.
    EXPECT_TRUE(refused);
    EXPECT_TRUE(host->callsTo("openurl").empty());
    Host::setInstance(nullptr);
}

// The panel at window sizes of both shapes: inside the window, keys inside the box, none over
// another, and large.
class ParentalGateLayoutTest : public OnlineTest, public ::testing::WithParamInterface<Size> {
protected:
    // The size comes from the test's parameter, so the panel is laid out anew for each window in
    // the list below.
    Size windowSize() const override { return GetParam(); }
};

TEST_P(ParentalGateLayoutTest, TheBoxFitsTheWindowAndItsKeysAreLargeAndApart) {
    headless().run(Scene::create());
    // The panel is asked for directly, with an empty callback, since only its layout matters here.
    ParentalGateViewController::ask([] {});
    headless().step();
    ParentalGateViewController* gate = ParentalGateViewController::current();
    ASSERT_NE(gate, nullptr);
    const Size win = GetParam();
    const Rect box = gate->getBoxFrame();
    EXPECT_TRUE(inside(Rect(0, 0, win.width, win.height), box)) << box.origin.x << "," << box.origin.y;
    std::vector<Rect> keys;
    for (int tag : {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112}) {
        ControlButton* key = gate->getKey(tag);
        ASSERT_NE(key, nullptr) << tag;
        const Rect r = key->getBoundingBox();
        EXPECT_TRUE(inside(box, r)) << "key " << tag;
        // The shorter side decides, with half a pixel allowed for rounding. In a 1024 x 768 window
        // the minimum is 45.35, so a key of 45 passes.
        EXPECT_GE(std::min(r.size.width, r.size.height), minimumTargetSize() - 0.5f) << "a finger-sized key";
        // Each key is compared with the ones already stored, so every pair is checked once and no
        // key is compared with itself.
        for (const Rect& other : keys) EXPECT_FALSE(r.intersectsRect(other)) << "key " << tag;
        keys.push_back(r);
    }
    // This fixture has no teardown of its own that closes the gate, so the test does it.
    gate->close();
}

INSTANTIATE_TEST_SUITE_P(Sizes, ParentalGateLayoutTest,
                         ::testing::Values(Size(1024, 768), Size(768, 1024), Size(2048, 1536), Size(640, 480),
                                           Size(1280, 720), Size(390, 844), Size(844, 390)));

}  // namespace

namespace {
// The inner block destroys the first engine while its gate is still unanswered. If that gate
// stayed the current one, the link in the second engine would be refused. The host is set outside
// the block and so records across both engines.
TEST(ParentalGateRestart, AGateLeftUpWhenTheEngineStoppedDoesNotHoldBackTheNextOne) {
    auto owned = std::make_unique<RecordingHost>();
    RecordingHost* host = owned.get();
    Host::setInstance(std::move(owned));
    {
        Headless first(1024, 768);
        first.run(Scene::create());
        ParentalGateViewController::ask([] {});
        first.step();
        ASSERT_NE(ParentalGateViewController::current(), nullptr);
    }
    Headless second(1024, 768);
    second.run(Scene::create());
    openUrl("https://example.org/");
    second.step();
    answerGate(second, GateAnswer::Right);
    EXPECT_EQ(host->callsTo("openurl").size(), 1u);
    Host::setInstance(nullptr);
}
}  // namespace
