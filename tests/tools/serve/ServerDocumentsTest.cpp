// The maker's server of local runs (server/, served by tools/serve): the documents the app reads parse,
// every address inside them answers on whatever port the server runs on, and the pictures decode at the
// sizes the app center lays out. Also the folder server's refusal of paths outside its folder.

#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Classes/GameState.h"
#include "Classes/common/JsonReader.h"
#include "Classes/common/MakerServer.h"
#include "Classes/common/TextUtil.h"
#include "Classes/common/UIViewAlert.h"
#include "Classes/scene/AppCheckVersion.h"
#include "Classes/scene/AppCheckVersionPrompt.h"
#include "engine/render/Font.h"
#include "engine/render/Image.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "tests/support/LocalRuns.h"
#include "tests/support/LocalServer.h"
#include "tests/support/OnlineFixture.h"
#include "tests/support/TempDir.h"
#include "tools/serve/ServeFolder.h"

using namespace engine;
using namespace lianzi::test;
namespace fs = std::filesystem;

namespace {

// tools/serve's handler on the tests' server.
class FolderServer : public LocalServer {
public:
    // The lambda copies root, so the handler set-up does not depend on the caller's string staying
    // alive.
    explicit FolderServer(const std::string& root)
        : LocalServer([root](httplib::Server& server) { lianzi::serve::serveFolder(server, root); }) {}
    // GET of a full address on this server: status and body.
    std::pair<int, std::string> get(const std::string& address) {
        // rfind with position 0 matches only at the very start, so this proves that an address
        // taken from a document carries the running server's own host and port. What is left after
        // the base is the path to request. EXPECT is used because gtest's ASSERT macros cannot
        // leave a function that returns a value.
        EXPECT_EQ(address.rfind(base(), 0), 0u) << address << " is not on this server";
        auto res = LocalServer::get(address.substr(base().size()));
        // Status 0 stands for no response at all, so a caller comparing with 200 fails without
        // touching an empty result.
        if (!res) return {0, ""};
        return {res->status, res->body};
    }
};

// A parse error marks the test as failed but still returns root. Callers therefore assert
// isArray() on the part they need before looping over it.
JsonValue parse(const std::string& text) {
    JsonValue root;
    std::string errors;
    EXPECT_TRUE(readJson(text, root, &errors)) << errors;
    return root;
}

// An ASSERT in here leaves only this helper, not the test that called it, so one broken picture
// does not keep the caller's loop from checking the next entries. The trace adds the address to
// each failure.
void expectPicture(FolderServer& server, const std::string& address, int width, int height) {
    SCOPED_TRACE(address);
    auto [status, body] = server.get(address);
    ASSERT_EQ(status, 200);
    ImageData image;
    ASSERT_TRUE(Image::decode(reinterpret_cast<const unsigned char*>(body.data()), body.size(), image));
    EXPECT_EQ(image.width, width);
    EXPECT_EQ(image.height, height);
}

// Characters of text that the app's font lacks (it is a subset of the interface texts and the
// course; others would come from the system's font): the server's texts keep to it.
std::string undrawable(const std::string& text) {
    std::shared_ptr<Font> font = Font::open("fonts/hkww.ttf", 40);
    EXPECT_TRUE(font);
    std::string missing;
    // An empty result normally means that everything can be drawn. Without a font it means
    // nothing, but the EXPECT above has already failed the test by then.
    if (!font) return missing;
    const std::vector<size_t> starts = utf8CharStarts(text);
    // The starts are byte offsets, and each character runs up to the next start or, for the last
    // one, to the end of the text. "识字 ok" has starts 0, 3, 6, 7 and 8, so the first slice is the
    // three bytes of 识 and never a part of them.
    for (size_t i = 0; i < starts.size(); ++i) {
        const size_t end = i + 1 < starts.size() ? starts[i + 1] : text.size();
        const std::string ch = text.substr(starts[i], end - starts[i]);
        if (ch == " ") continue;
        // A character is added for each place it occurs, so a repeated one shows up repeatedly in
        // the failure message.
        if (!font->covers(ch)) missing += ch;
    }
    return missing;
}

// Keeps the callbacks in the order they arrive, so a test can compare the sequence as well as the
// set.
struct Events : AppCheckVersionDelegate {
    std::vector<std::string> seen;
    void appCheckVersionDidUpdate(AppCheckVersion*) override { seen.push_back("update"); }
    void appCheckVersionNoUpdate(AppCheckVersion*) override { seen.push_back("noupdate"); }
    void appCheckVersionDidEnd(AppCheckVersion*) override { seen.push_back("end"); }
};

}  // namespace

class ServerDocumentsTest : public OnlineTest {
protected:
    // gtest builds a new fixture for each test, so each one gets its own server over the maker's
    // folder.
    FolderServer server{makerServerRoot()};
};

TEST_F(ServerDocumentsTest, VersionCheckOnTheLocalServerOffersTheUpdateWithItsNote) {
    // The run counters sit in the shared game state. This one is cleared before the check so that
    // a value left by another test cannot influence it, and both are cleared again at the end.
    gameState().app_run_count = 0;
    RefPtr<AppCheckVersion> checker = AppCheckVersion::create();
    Events events;
    checker->setDelegate(&events);
    checker->setStrAppstoreAppId(server.base() + "/tarvel/qiaolumen/version.json");
    checker->checkVersionAppStore();
    // Two events are awaited because a successful check reports its end first and the update after
    // it. Stopping at the first would compare an incomplete list.
    ASSERT_TRUE(pumpUntil([&] { return events.seen.size() >= 2; }));
    EXPECT_EQ(events.seen, (std::vector<std::string>{"end", "update"}));
    EXPECT_EQ(checker->getStrVersionUrl()->getString(), server.base() + "/store/lianzi.html")
        << "the document's address follows the server's port";
    ASSERT_NE(checker->getStrUpdateNote(), nullptr);
    EXPECT_EQ(checker->getStrUpdateNote()->getString(),
              "可以听粤音了，笔画动画更快，练字记录可以按汉字查看！");
    EXPECT_EQ(undrawable(checker->getStrUpdateNote()->getString()), "")
        << "the dialog shows it in the app's font";
    // events is declared after checker and so is destroyed first. Clearing the delegate keeps
    // checker from holding a pointer to a dead object.
    checker->setDelegate(nullptr);
    gameState().app_run_count = 0;
    gameState().app_run_count_version = 0;
}

TEST_F(ServerDocumentsTest, AppCenterListsNameAnsweringAddressesAndPicturesOfTheLaidOutSizes) {
    // Guards against a check that passes everything: 识 must be reported while 字, the space, o and
    // k are not. If the font subset ever gains 识, this line needs another character that is
    // missing.
    ASSERT_EQ(undrawable("识字 ok"), "识") << "the check itself finds a character the font lacks";
    auto [homeStatus, homeText] = server.get(server.base() + "/tarvel/app_center/applist_home.json");
    ASSERT_EQ(homeStatus, 200);
    const JsonValue home = parse(homeText);
    ASSERT_TRUE(home["app"].isArray());
    EXPECT_GE(home["app"].size(), 2u);
    for (const JsonValue& entry : home["app"]) {
        SCOPED_TRACE(entry["title"].asString());
        EXPECT_FALSE(entry["title"].asString().empty());
        EXPECT_EQ(undrawable(entry["title"].asString() + entry["detail"].asString()), "");
        EXPECT_FALSE(entry["url_android"].asString().empty()) << "entries without it are dropped";
        EXPECT_EQ(server.get(entry["url_android"].asString()).first, 200);
        expectPicture(server, entry["pic"].asString(), 1280, 600);
    }

    auto [sortStatus, sortText] = server.get(server.base() + "/tarvel/app_center/applist_sort.json");
    ASSERT_EQ(sortStatus, 200);
    const JsonValue sort = parse(sortText);
    ASSERT_TRUE(sort["list"].isArray());
    EXPECT_GE(sort["list"].size(), 2u);
    // The lists are nested: each category only names the address of a further document, and the
    // apps are in that one. The status is asserted before parsing, so an error page is never read
    // as JSON.
    for (const JsonValue& category : sort["list"]) {
        SCOPED_TRACE(category["title"].asString());
        auto [status, text] = server.get(category["url"].asString());
        ASSERT_EQ(status, 200);
        const JsonValue list = parse(text);
        EXPECT_EQ(undrawable(category["title"].asString()), "");
        ASSERT_TRUE(list["app"].isArray());
        EXPECT_GE(list["app"].size(), 1u);
        for (const JsonValue& app : list["app"]) {
            SCOPED_TRACE(app["title"].asString());
            EXPECT_FALSE(app["detail"].asString().empty());
            EXPECT_EQ(undrawable(app["title"].asString() + app["detail"].asString()), "");
            EXPECT_EQ(server.get(app["url_android"].asString()).first, 200);
            expectPicture(server, app["icon"].asString(), 120, 120);
        }
    }
}

TEST(ServeFolder, ServesOnlyRegularFilesInsideItsFolder) {
    TempDir folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string top = folder.path();
    // secret.txt lies beside root, outside the served folder. Two links inside root lead to it:
    // link.txt directly, and up by way of the parent folder. Only sub gets an index.html, which
    // makes sub2 the case of a folder with nothing to show.
    fs::create_directories(top + "/root/sub");
    fs::create_directories(top + "/root/sub2");
    std::ofstream(top + "/root/doc.json") << "{\"url\": \"http://127.0.0.1:8765/a\"}";
    std::ofstream(top + "/root/sub/index.html") << "sub index";
    std::ofstream(top + "/secret.txt") << "secret";
    fs::create_symlink(top + "/secret.txt", top + "/root/link.txt");
    fs::create_symlink(top, top + "/root/up");
    {
        FolderServer server(top + "/root");
        httplib::Client client("127.0.0.1", server.port());
        // /sub must answer 200 itself, since the httplib client does not follow redirects by
        // default. The 404 rows cover a missing file, a folder without an index, plain and
        // percent-encoded parent steps, and both links.
        const struct {
            const char* path;
            int status;
        } cases[] = {
            {"/doc.json", 200},
            {"/sub/", 200},
            {"/sub", 200},
            {"/sub2/", 404},
            {"/missing.json", 404},
            {"/../secret.txt", 404},
            {"/sub/../../secret.txt", 404},
            {"/%2e%2e/secret.txt", 404},
            {"/link.txt", 404},
            {"/up/secret.txt", 404},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.path);
            auto res = client.Get(c.path);
            ASSERT_TRUE(res);
            EXPECT_EQ(res->status, c.status);
            // This holds for the 404 answers too, so an error page that repeated the requested
            // path, such as /up/secret.txt, would also fail here.
            EXPECT_EQ(res->body.find("secret"), std::string::npos);
        }
        auto doc = client.Get("/doc.json");
        ASSERT_TRUE(doc);
        EXPECT_EQ(doc->body, "{\"url\": \"" + server.base() + "/a\"}") << "the default base follows the port";
        EXPECT_EQ(doc->get_header_value("Content-Type"), "application/json; charset=utf-8");
    }
}

// What the main menu does with a check, on the local server: the update offer 2 s after the result.
// With LIANZI_SERVER set (for example to scripts/serve's http://127.0.0.1:8765) the check goes there
// instead of to the test's own server; with LIANZI_SHOTS set the screen is saved there to look at.
class VersionPromptOnLocalServer : public ServerDocumentsTest, public AppCheckVersionDelegate {
protected:
    // The background in the test is scaled to these same numbers; change them together.
    engine::Size windowSize() const override { return engine::Size(1024, 768); }
    // alert stays null until the scheduled call runs 2 s later on the running scene. The lambda
    // keeps a bare pointer to checker, which the test's RefPtr holds alive while the time is
    // stepped.
    void appCheckVersionDidUpdate(AppCheckVersion* checker) override {
        Director::getInstance()->getRunningScene()->scheduleOnce(
            [this, checker](float) { alert = showVersionUpdateAlert(checker, nullptr); }, 2.0f,
            "showVersionUpdate");
    }
    void appCheckVersionDidEnd(AppCheckVersion*) override { ++ends; }
    UIViewAlert* alert = nullptr;
    int ends = 0;
};

TEST_F(VersionPromptOnLocalServer, UpdateOfferShowsOverTheScreen) {
    // The server address is shared by the whole process, so it is saved here and put back at the
    // end.
    const std::string savedServer = serverUrl();
    setServerUrl(makerServerOr(server.base()));
    gameState().app_run_count = 0;

    Scene* scene = Scene::create();
    Sprite* background = Sprite::create("ui/common/main_bg.png");
    background->setAnchorPoint(Vec2(0, 0));
    // Dividing by the picture's own size makes it fill the window whatever its resolution; the
    // anchor at (0, 0) puts its corner on the scene's origin.
    background->setScaleX(1024.0f / background->getContentSize().width);
    background->setScaleY(768.0f / background->getContentSize().height);
    scene->addChild(background);
    // The scene has to be running before the check starts, because the update callback schedules
    // the alert on the running scene.
    headless().run(scene);

    RefPtr<AppCheckVersion> checker = AppCheckVersion::create();
    checker->setDelegate(this);
    checker->setStrAppstoreAppId(serverAddress(kVersionDocumentPath));
    checker->checkVersionAppStore();
    ASSERT_TRUE(pumpUntil([&] { return ends > 0 && HttpTransport::runningWorkerCount() == 0; }));
    // 2.1 s is just past the 2 s delay of the scheduled call, so the alert must exist afterwards.
    headless().step(2.1f);
    ASSERT_NE(alert, nullptr) << "the store page offers a newer version";
    EXPECT_EQ(alert->getParent(), Director::getInstance()->getRunningScene());
    EXPECT_EQ(versionUpdateMessage(checker.get()),
              "亲，有新版本啦，赶快更新吧:\n可以听粤音了，笔画动画更快，练字记录可以按汉字查看！");
    EXPECT_TRUE(headless().screenshot(shotsFolderOr(headless().tempDir()) + "/version-prompt.png"));

    // The delegate is the fixture itself, so it is detached before the test ends.
    checker->setDelegate(nullptr);
    setServerUrl(savedServer);
    gameState().app_run_count = 0;
    gameState().app_run_count_version = 0;
}
