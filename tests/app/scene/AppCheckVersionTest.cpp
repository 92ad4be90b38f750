// The version check against a real server on 127.0.0.1: the version document, the store page and
// its markers, the comparison, the run counters and the review period, and the update prompt.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "Classes/GameKeys.h"
#include "Classes/GameState.h"
#include "Classes/common/HostBridge.h"
#include "Classes/common/ObjString.h"
#include "Classes/common/UIViewAlert.h"
#include "Classes/common/UIViewText.h"
#include "Classes/scene/AppCheckVersion.h"
#include "Classes/scene/AppCheckVersionPrompt.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/Label.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ControlButton.h"
#include "tests/support/GateAnswer.h"
#include "tests/support/LocalServer.h"
#include "tests/support/OnlineFixture.h"

using namespace engine;
using namespace lianzi::test;

namespace {

// Runs version checks against a server inside the test process and compares the order of delegate
// events with what each served answer should cause. A check fetches the version document, takes
// the store page's address from it, fetches that page, and reports to the delegate, which writes
// each event into a list. The fixture wires server, checker and event list together. Run counters
// live both in global game state and in the stored defaults, so relaunch() zeroes only the globals
// between simulated runs. The prompt tests build on the same fixture and drive the dialogs with a
// checker whose state came from such a check.
constexpr const char* kVersionPath = "/tarvel/qiaolumen/version.json";
constexpr const char* kStorePath = "/store/lianzi.html";

// A store page with the version before the note (the note's paragraph ends the text that is read).
std::string storePage(const std::string& version, const std::string& note = "修正了一些问题") {
    // The version stands in the list item right after the 版本号 item, and the note in the paragraph
    // marked pslide. The last paragraph lies behind the note's closing tag, so it must not turn up
    // in the note.
    return "<html><body><h1>练字</h1><ul><li>大小 12M</li><li>版本号</li><li>" + version +
           "</li></ul><h2>新版特性</h2><p class=\"pslide\">" + note + "</p><p>其他</p></body></html>";
}

// Events in the order the delegate heard them; "*" marks those heard during checkVersionAppStore.
struct Events : AppCheckVersionDelegate {
    std::vector<std::string> seen;
    bool inCall = false;
    // An end heard while inCall is set is stored as "end*", the same end heard from a later frame
    // as "end". Tests can so tell a synchronous answer from one that came over the network.
    void add(const char* what) { seen.push_back(std::string(what) + (inCall ? "*" : "")); }
    void appCheckVersionDidUpdate(AppCheckVersion*) override { add("update"); }
    void appCheckVersionNoUpdate(AppCheckVersion*) override { add("noupdate"); }
    void appCheckVersionDidEnd(AppCheckVersion*) override { add("end"); }
    size_t ends() const {
        size_t n = 0;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test that counts both "end" and "end*".
        for (const auto& e : seen) n += e.rfind("end", 0) == 0;
        return n;
    }
};

}  // namespace

// Gives each test a checker of its own with zeroed run globals and a version document that points
// to the store page. The page itself is left to the test, which must put it on the server before
// checking if the check should find one.
class AppCheckVersionTest : public OnlineTest {
protected:
    void SetUp() override {
        OnlineTest::SetUp();
        gameState().app_run_count = 0;
        gameState().app_run_count_version = 0;
        checker = AppCheckVersion::create();
        checker->setDelegate(&events);
        checker->setStrAppstoreAppId(server.url(kVersionPath));
        server.put(kVersionPath, "{\"url\":\"" + server.url(kStorePath) + "\"}", 200, "application/json");
    }
    void TearDown() override {
        // The checker holds a plain pointer to events, a member of this fixture. Detaching it
        // first means a checker still referenced elsewhere could not call into a destroyed
        // listener.
        checker->setDelegate(nullptr);
        checker.reset();
        OnlineTest::TearDown();
        gameState().app_run_count = 0;
        gameState().app_run_count_version = 0;
    }

    // Starts a check and waits until it has ended and the store page (if any) was handled.
    void check(size_t endsExpected = 1) {
        // The flag brackets only the call itself, so events delivered by the pumping below carry
        // no star.
        events.inCall = true;
        checker->checkVersionAppStore();
        events.inCall = false;
        // Pass 2 when the store page request is expected to fail, because that failure reports an
        // end of its own. The count covers the whole list, so ends of an earlier check count too
        // unless seen was cleared.
        ASSERT_TRUE(pumpUntil([&] { return events.ends() >= endsExpected; }, 30));
        // Over the network the first end arrives while the store page may still be loading.
        // Waiting for idle workers and then running a few frames lets the page's result reach the
        // delegate before the test looks at it.
        pumpUntil([] { return HttpTransport::runningWorkerCount() == 0; }, 30);
        headless().frames(3);
    }
    // A fresh process: the cache emptied at launch and the run's globals back at 0.
    void relaunch() {
        // Without the emptied cache the next check would be answered from the last one and newly
        // served pages would go unread. The stored defaults stay, which is how counts carry on
        // from run to run.
        cleanCache();
        gameState().app_run_count = 0;
        gameState().app_run_count_version = 0;
    }
    int storedInt(const std::string& key) {
        return UserDefault::getInstance()->getIntegerForKey(key.c_str());
    }
    bool storedBool(const std::string& key) { return UserDefault::getInstance()->getBoolForKey(key.c_str()); }

    LocalServer server;
    Events events;
    RefPtr<AppCheckVersion> checker;
};

struct VersionCase {
    const char* installed;
    const char* store;
    const char* result;
};

TEST_F(AppCheckVersionTest, ReportsUpdateOnlyWhenTheStoreVersionIsGreaterNumberByNumber) {
    // The 2.10 case separates numeric from text comparison: as text "2.10" sorts before "2.9" and
    // would offer an update, as numbers 10 is greater than 9 and it does not.
    const VersionCase cases[] = {
        {"2.0", "2.0.1", "update"},
        {"2.10", "2.9", "noupdate"},
        {"2.0", "2.0", "noupdate"},
    };
    for (const VersionCase& c : cases) {
        SCOPED_TRACE(std::string(c.installed) + " vs " + c.store);
        // One checker serves all cases, so both the cached answers and the recorded events of the
        // previous case have to go first.
        relaunch();
        events.seen.clear();
        host().setString("getAppVersion", c.installed);
        server.put(kStorePath, storePage(c.store), 200, "text/html");
        check();
        // Over the network the document's end comes first, the page's result after it.
        EXPECT_EQ(events.seen, (std::vector<std::string>{"end", c.result}));
        EXPECT_TRUE(logHas(std::string("AppstoreVersion::") + c.store));
        EXPECT_EQ(checker->getStrVersionCur()->getString(), c.installed);
    }
}

TEST(AppCheckVersionCompare, ComparesDotSeparatedNumbers) {
    // Missing parts count as 0 (2.0 equals 2.0.0), leading zeros and surrounding blanks do not
    // matter, and letters after a number are ignored. Text without a number ranks below 2.0. In
    // the last case the first part decides, 1 against 2, however long the second is.
    struct Case {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"2.0", "2.0.1", -1}, {"2.0.1", "2.9", -1},
        {"2.9", "2.10", -1},  {"2.10", "2.9", 1},
        {"2.0", "2.0", 0},    {"2.0", "2.0.0", 0},
        {"2.0.1", "2.0", 1},  {"10.0", "9.9", 1},
        {"2.01", "2.1", 0},   {" 2.1\n", "2.1", 0},
        {"2.0", "", 1},       {"2.0", "版本", 1},
        {"2.1", "2.1b", 0},   {"1.99999999999999999999", "2.0", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.a + "' vs '" + c.b + "'");
        EXPECT_EQ(AppCheckVersion::compareVersions(c.a, c.b), c.expected);
        // Swapping the arguments must flip the sign, which covers the opposite order of each pair
        // without listing it.
        EXPECT_EQ(AppCheckVersion::compareVersions(c.b, c.a), -c.expected);
    }
}

TEST_F(AppCheckVersionTest, ReviewPeriodEndsAtTheThirdCountedRunOfAFreshStore) {
    server.put(kStorePath, storePage("2.0"), 200, "text/html");
    const std::string finishedKey = keyAppCheckHasFinished("2.0");
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        relaunch();
        // True even before the third check: relaunch() put the global count back to 0, and the
        // stored 2 is only taken up when the check counts the run.
        EXPECT_TRUE(isAppStoreChecking());
        check();
        EXPECT_EQ(gameState().app_run_count, run);
        EXPECT_EQ(gameState().app_run_count_version, run);
        EXPECT_EQ(storedInt(kKeyRunCount), run);
        EXPECT_EQ(storedInt(keyRunCountVersion("2.0")), run);
        EXPECT_EQ(storedBool(finishedKey), run == 3) << "only a check ending outside the period writes it";
        EXPECT_EQ(isAppStoreChecking(), run < 3);
    }
    // A new version counts on from the installation's total but starts its own count.
    relaunch();
    host().setString("getAppVersion", "2.1");
    check();
    EXPECT_EQ(gameState().app_run_count, 4);
    EXPECT_EQ(gameState().app_run_count_version, 1);
    // The flag is written at the first run of 2.1 because the review period goes by the
    // installation's total, now 4, and not by the version's own count of 1.
    EXPECT_TRUE(storedBool(keyAppCheckHasFinished("2.1")));
}

TEST_F(AppCheckVersionTest, StoredRunCountsAtTheEndsOfTheirRangeNeitherOverflowNorGoNegative) {
    server.put(kStorePath, storePage("2.0"), 200, "text/html");
    // Each pair is the stored count and the count after one check. INT_MAX stays where it is
    // instead of wrapping, and a negative value is treated as 0 before counting, so -1 gives 1 and
    // not 0.
    const std::pair<int, int> cases[] = {{INT_MAX, INT_MAX}, {INT_MIN, 1}, {-1, 1}, {7, 8}};
    for (const auto& [stored, counted] : cases) {
        SCOPED_TRACE(stored);
        UserDefault::getInstance()->setIntegerForKey(kKeyRunCount, stored);
        UserDefault::getInstance()->setIntegerForKey(keyRunCountVersion("2.0").c_str(), stored);
        relaunch();
        check();
        EXPECT_EQ(gameState().app_run_count, counted);
        EXPECT_EQ(gameState().app_run_count_version, counted);
        EXPECT_EQ(storedInt(kKeyRunCount), counted);
    }
}

TEST_F(AppCheckVersionTest, SecondCheckInARunAnswersDuringTheCallResultBeforeEnd) {
    host().setString("getAppVersion", "2.0");
    server.put(kStorePath, storePage("2.1"), 200, "text/html");
    // Fills the cache. No relaunch() follows, so the second check belongs to the same run and
    // finds both answers there.
    check();
    ASSERT_EQ(events.seen, (std::vector<std::string>{"end", "update"}));
    events.seen.clear();

    events.inCall = true;
    checker->checkVersionAppStore();
    events.inCall = false;
    // From the cache the page's result comes before the document's end, the reverse of the network
    // order, and both arrive before the call returns. Callers must cope with either order.
    EXPECT_EQ(events.seen, (std::vector<std::string>{"update*", "end*"}));
    // Extra frames would bring out a late duplicate of either event.
    headless().frames(5);
    EXPECT_EQ(events.seen.size(), 2u);
    EXPECT_EQ(gameState().app_run_count, 2) << "the counters advance once more";
    EXPECT_EQ(storedInt(kKeyRunCount), 2);
    EXPECT_EQ(server.hits(kVersionPath), 1);
    EXPECT_EQ(server.hits(kStorePath), 1);
}

TEST_F(AppCheckVersionTest, DocumentWithoutUsableUrlEndsTwiceWithoutAResult) {
    const char* documents[] = {"{}", "{\"url\": 5}", "[1, 2]", "not json", ""};
    for (const char* document : documents) {
        SCOPED_TRACE(document);
        relaunch();
        events.seen.clear();
        // Cleared on each pass, so the log check after the loop sees only what the last document
        // caused.
        clearLog();
        server.put(kVersionPath, document, 200, "application/json");
        check(2);
        EXPECT_EQ(events.seen, (std::vector<std::string>{"end", "end"}))
            << "the document's end, then the failed store page request's";
        EXPECT_EQ(checker->getStrVersionUrl()->getString(), "");
        // The host's call list is not cleared between passes, so the count is compared before and
        // after instead of with 0.
        const int hitsBefore = int(host().callsTo("openurl").size());
        checker->gotoUpdate();
        EXPECT_EQ(int(host().callsTo("openurl").size()), hitsBefore) << "nothing to open";
    }
    EXPECT_TRUE(logHas("parse jsonstr error"));
}

TEST_F(AppCheckVersionTest, UnreachableDocumentOnlyEnds) {
    checker->setStrAppstoreAppId(server.url("/tarvel/qiaolumen/none.json"));
    check();
    // Gives a store page request started by mistake time to reach the server before its hits are
    // counted.
    headless().frames(5);
    EXPECT_EQ(events.seen, (std::vector<std::string>{"end"}));
    EXPECT_EQ(server.hits(kStorePath), 0);
}

TEST_F(AppCheckVersionTest, UnreachableStorePageEndsASecondTime) {
    // The document is usable here and gives the first end; the missing page gives the second, with
    // no update or noupdate in between.
    server.put(kVersionPath, "{\"url\":\"" + server.url("/store/gone.html") + "\"}");
    check(2);
    EXPECT_EQ(events.seen, (std::vector<std::string>{"end", "end"}));
}

TEST_F(AppCheckVersionTest, ALongDocumentAndALongVersionAreLoggedAsExcerpts) {
    // A 2.4 MB version document (its "url" after a long member) and a store page whose version is
    // 3 MB of digits: before, each was logged whole, the version twice.
    const std::string padding(2400 * 1024, 'p');
    // The padding alone is 2400 * 1024 = 2457600 bytes and the rest adds well under a hundred or
    // so, so the logged length must begin with 2457.
    server.put(kVersionPath, "{\"pad\":\"" + padding + "\",\"url\":\"" + server.url(kStorePath) + "\"}", 200,
               "application/json");
    server.put(kStorePath, storePage("2." + std::string(3 << 20, '9')), 200, "text/html");
    check();
    // The page carries over three million digits, so the test waits explicitly for its result and
    // does not rely on the few frames check() runs.
    ASSERT_TRUE(pumpUntil([&] { return !events.seen.empty() && events.seen.back() == "update"; }, 30));
    EXPECT_EQ(events.seen, (std::vector<std::string>{"end", "update"}));
    EXPECT_TRUE(logHas("data:{\"pad\":\"ppp"));
    EXPECT_TRUE(logHas("(2457"));  // the document's length in place of the rest of it
    // The line limit catches one huge entry; the total below catches the same text logged in many
    // short pieces.
    EXPECT_LE(longestLogLine(), size_t(2048));
    EXPECT_LE(loggedBytes(), size_t(64 * 1024));
}

// A served page with the full event list and the note it must lead to. A list of just "end" means
// that no version was found, and then neither result is reported.
struct PageCase {
    const char* name;
    std::string page;
    std::vector<std::string> events;
    const char* note;  // nullptr: no note
};

TEST_F(AppCheckVersionTest, StorePageMarkersDecideTheNoteAndTheResult) {
    host().setString("getAppVersion", "2.0");
    // Version and note are found independently: a note is kept even when no version gives a
    // result. Each needs its closing tag, and the note's marker counts only after the 新版特性
    // heading, so an earlier pslide is passed over.
    const PageCase cases[] = {
        {"no markers", "<html><body>维护中</body></html>", {"end"}, nullptr},
        {"note without version",
         "<h2>新版特性</h2><p class=\"pslide\">新的笔画动画</p>",
         {"end"},
         "新的笔画动画"},
        {"version without note", "<li>版本号</li><li>2.1</li>", {"end", "update"}, nullptr},
        {"note cut at the first </p>",
         "版本号<li>2.1</li>新版特性<p class=\"pslide\">一、更快</p><p>二、更好</p>",
         {"end", "update"},
         "一、更快"},
        // The text ends at the note's paragraph, so a version after it is never seen.
        {"version after the note", "新版特性<p class=\"pslide\">说明</p>版本号<li>2.1</li>", {"end"}, "说明"},
        {"marker before the heading",
         "\"pslide\">早</p>新版特性 版本号<li>2.1</li>",
         {"end", "update"},
         nullptr},
        {"unclosed note",
         "版本号<li>2.1</li>新版特性<p class=\"pslide\">没有结尾",
         {"end", "update"},
         nullptr},
        {"unclosed version", "版本号<li>2.1", {"end"}, nullptr},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.name);
        relaunch();
        events.seen.clear();
        // The checker is shared by all cases, so a note left from an earlier page could otherwise
        // pass for one read from this page.
        checker->setStrUpdateNote(nullptr);
        server.put(kStorePath, c.page, 200, "text/html");
        check();
        EXPECT_EQ(events.seen, c.events);
        if (c.note) {
            ASSERT_NE(checker->getStrUpdateNote(), nullptr);
            EXPECT_EQ(checker->getStrUpdateNote()->getString(), c.note);
        } else {
            EXPECT_EQ(checker->getStrUpdateNote(), nullptr);
        }
    }
}

TEST_F(AppCheckVersionTest, GotoUpdateOpensTheStorePageOfTheLastCheckThroughTheParentalGate) {
    headless().run(Scene::create());
    EXPECT_FALSE(checker->gotoUpdate());
    EXPECT_EQ(ParentalGateViewController::current(), nullptr)
        << "no check yet: nothing to open, nothing asked";
    server.put(kStorePath, storePage("2.1"), 200, "text/html");
    check();
    // True means that there is an address and the gate was asked, not that the store is open. The
    // host gets its call only after the right answer.
    EXPECT_TRUE(checker->gotoUpdate());
    headless().step();
    EXPECT_TRUE(host().callsTo("openurl").empty()) << "not before the gate is passed";
    answerGate(headless(), GateAnswer::Right);
    ASSERT_EQ(host().callsTo("openurl").size(), 1u);
    EXPECT_EQ(host().callsTo("openurl")[0].args, (std::vector<std::string>{server.url(kStorePath)}));
}

TEST(AppCheckVersionReview, IsAppStoreCheckingBelowThreeCountedChecks) {
    // The count is a global and this test has no fixture to reset it, so the old value is put back
    // at the end.
    const int saved = gameState().app_run_count;
    for (int count : {-1, 0, 1, 2, 3, 4, 100}) {
        gameState().app_run_count = count;
        EXPECT_EQ(isAppStoreChecking(), count < 3) << count;
    }
    gameState().app_run_count = saved;
}

// The dialog the menu and the settings screen show for an update.
class VersionPromptTest : public AppCheckVersionTest, public UIViewAlertDelegate {
protected:
    // The fixture is the alert's delegate itself: it records the button index and hands the click
    // on with its own checker, so a tap in a test runs the real click handling.
    void viewAlertClick(UIViewAlert* alert, int index) override {
        clicks.push_back(index);
        versionAlertClicked(alert, index, checker.get());
    }
    // The dialog's text without the breaks its text box put in.
    std::string messageOf(UIViewAlert* alert) {
        std::string text = alert->getMessageView()->getLabel()->getString();
        // This also removes the message's own break between the fixed text and the note, so tests
        // look for the note alone and not for the two joined by a break.
        text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
        return text;
    }
    std::vector<int> clicks;
};

TEST_F(VersionPromptTest, UpdateAlertCarriesTheNoteAndItsFirstButtonOpensTheStore) {
    headless().run(Scene::create());
    host().setString("getAppVersion", "2.0");
    server.put(kStorePath, storePage("2.1", "新增粤语发音"), 200, "text/html");
    check();
    EXPECT_EQ(versionUpdateMessage(checker.get()), "亲，有新版本啦，赶快更新吧:\n新增粤语发音");

    UIViewAlert* alert = showVersionUpdateAlert(checker.get(), this);
    ASSERT_NE(alert, nullptr);
    headless().frames(1);
    EXPECT_EQ(alert->getParent(), Director::getInstance()->getRunningScene());
    EXPECT_EQ(alert->getTag(), kVersionUpdateAlertTag);
    EXPECT_EQ(alert->getTitleLabel()->getString(), "版本更新");
    EXPECT_NE(messageOf(alert).find("新增粤语发音"), std::string::npos);
    ASSERT_EQ(alert->getButtonTitles()->count(), 2u);
    EXPECT_EQ(alert->getButtonTitles()->at<ObjString>(0)->getString(), "确定");
    EXPECT_EQ(alert->getButtonTitles()->at<ObjString>(1)->getString(), "取消");

    alert->close();

    // 确定 asks the parental gate; the store opens only when it is passed. 取消 opens nothing.
    const struct {
        int button;
        GateAnswer answer;
        bool opens;
    } cases[] = {{0, GateAnswer::Right, true},
                 {0, GateAnswer::WrongThrice, false},
                 {0, GateAnswer::Close, false},
                 {1, GateAnswer::Right, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.button) + ", " + gateAnswerName(c.answer));
        // Each case must see only its own openurl calls.
        host().clearCalls();
        UIViewAlert* prompt = showVersionUpdateAlert(checker.get(), this);
        ASSERT_NE(prompt, nullptr);
        headless().step();
        // A button's tag is its index in the title list: 0 is 确定, 1 is 取消.
        auto* button = dynamic_cast<ControlButton*>(prompt->getChildByTag(c.button));
        ASSERT_NE(button, nullptr);
        const Size size = button->getContentSize();
        // The tap takes a world position, so the centre is converted from the button's own
        // coordinates.
        headless().tap(button->convertToWorldSpace(Vec2(size.width / 2, size.height / 2)));
        EXPECT_TRUE(host().callsTo("openurl").empty());
        // Only 确定 raises the gate, so the answer listed for 取消 is never given; the check below
        // then shows that no gate came up.
        if (c.button == 0) answerGate(headless(), c.answer);
        EXPECT_EQ(ParentalGateViewController::current(), nullptr);
        const std::vector<std::string> opened =
            c.opens ? std::vector<std::string>{server.url(kStorePath)} : std::vector<std::string>{};
        std::vector<std::string> urls;
        for (const auto& call : host().callsTo("openurl")) urls.push_back(call.args.at(0));
        // Comparing whole lists also fails if the store was opened twice.
        EXPECT_EQ(urls, opened);
    }
}

TEST_F(VersionPromptTest, MessageWithoutNoteIsTheBareTextAndALongNoteIsCutBetweenCharacters) {
    EXPECT_EQ(versionUpdateMessage(checker.get()), "亲，有新版本啦，赶快更新吧");
    std::string note;
    // The character takes 3 bytes in UTF-8. The fixed text with its colon and break takes 41, so
    // at most 1351 characters fit under 4095: 41 + 4053 = 4094, inside both bounds below.
    for (int i = 0; i < 2000; ++i) note += "字";  // 6000 bytes
    checker->setStrUpdateNote(ObjString::create(note));
    const std::string message = versionUpdateMessage(checker.get());
    EXPECT_LE(message.size(), 4095u);
    EXPECT_GT(message.size(), 4090u);
    // What remains after the fixed text must be a multiple of 3; a cut inside a character would
    // leave 1 or 2 bytes over.
    EXPECT_EQ((message.size() - std::string("亲，有新版本啦，赶快更新吧:\n").size()) % 3, 0u)
        << "no character is split";
}

TEST_F(VersionPromptTest, LatestAlertHasTheSingleButton) {
    headless().run(Scene::create());
    UIViewAlert* alert = showVersionLatestAlert(this);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->getTag(), kVersionLatestAlertTag);
    // Position 0 demands that the message starts with this text, not merely that it contains it.
    EXPECT_EQ(messageOf(alert).find("已经是最新版本了！"), 0u);
    ASSERT_EQ(alert->getButtonTitles()->count(), 1u);
    EXPECT_EQ(alert->getButtonTitles()->at<ObjString>(0)->getString(), "知道了！");
}
