/*
 * Plays the reward panel and loads its pictures ahead of time. WriteEndPictures and the panel take
 * their file names from the same helpers, so what was decoded early is what the panel asks for. In
 * the panel, init builds the still children, onEnter starts the sound and the actions once, and
 * the flight's last step calls animateEnd. That tells the delegate first and then closes the
 * panel, unless a scene change is already taking it away.
 */
#include "Classes/scene/game/WriteEndViewController.h"

#include <cstdio>

#include "Classes/common/ScreenPreamble.h"
#include "Classes/common/SizeClass.h"
#include "engine/action/Animate.h"
#include "engine/action/Animation.h"
#include "engine/action/BezierTo.h"
#include "engine/action/CallFunc.h"
#include "engine/action/DelayTime.h"
#include "engine/action/FadeIn.h"
#include "engine/action/FadeOut.h"
#include "engine/action/RepeatForever.h"
#include "engine/action/Sequence.h"
#include "engine/audio/AudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/KeptBackdrop.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

constexpr const char* kObjectFrame = "data/qiaolumen/common/animate/Animation_element_objectB%d@2x~ipad.png";
constexpr const char* kFireworks[3] = {
    "data/qiaolumen/common/animate/Animation_element_fireworks1@2x~ipad.png",
    "data/qiaolumen/common/animate/Animation_element_fireworks2@2x~ipad.png",
    "data/qiaolumen/common/animate/Animation_element_fireworks3@2x~ipad.png",
};
// Three frames of 1/3 s make a one-second loop, so the figure goes through it three times in the 3
// s flight.
constexpr float kFrameSeconds = 1.0f / 3;
constexpr float kFireworksDelay[3] = {0.5f, 1.0f, 1.5f};
constexpr float kFireworksFade = 0.5f;

std::string objectFrame(int i) {
    char path[160];
    std::snprintf(path, sizeof path, kObjectFrame, i);
    return path;
}

}  // namespace

// A picture added to init or onEnter must be listed here too, or it is decoded when the panel is
// made.
std::vector<std::string> WriteEndPictures::paths() {
    std::vector<std::string> all;
    for (int i = 1; i <= 3; ++i) all.push_back(objectFrame(i));
    for (const char* path : kFireworks) all.push_back(path);
    return all;
}

WriteEndPictures::WriteEndPictures() {
    FileUtils* files = FileUtils::getInstance();
    for (const std::string& path : paths()) {
        // The cache is asked by full path, so the relative name is resolved first. A texture found
        // there is held at once and needs no load.
        if (Texture2D* cached =
                TextureCache::getInstance()->getTextureForKey(files->fullPathForFilename(path))) {
            m_held.emplace_back(cached);
            continue;
        }
        m_loads.push_back(
            AsyncImageLoader::load(path, [this](Texture2D* texture) { m_held.emplace_back(texture); }));
    }
}

// The load callbacks capture this and append to m_held, so they must be cancelled before the
// members go.
WriteEndPictures::~WriteEndPictures() {
    for (AsyncImageLoader::Ticket& load : m_loads) load.cancel();
}

WriteEndViewController* WriteEndViewController::create() {
    return createAndInit<WriteEndViewController>();
}

bool WriteEndViewController::init() {
    if (!PopViewController::init()) return false;
    const Size win = Director::getInstance()->getWinSize();
    const float u = getLayoutUnit();
    setContentSize(win);

    // The lesson under the reward stands still: its dimmed picture is kept after the first frames.
    m_backdrop = KeptBackdrop::create(Color4B(27, 28, 30, 153), win.width, win.height);
    // Added before the sparkles and sprites so that it lies beneath them.
    addChild(m_backdrop);
    addCentredSparkles(this, kScreenSparkles);

    m_objectSprite = Sprite::create(objectFrame(1));
    m_objectSprite->setScale(u);
    m_objectSprite->setAnchorPoint(Vec2(0, 0));
    addChild(m_objectSprite);

    // The fireworks keep 80 layout units from the window's edges, twice the figure's margin in
    // onEnter.
    const int M = int(2 * getLayoutUnit() * 40);
    for (int i = 0; i < 3; ++i) {
        Sprite* fireworks = Sprite::create(kFireworks[i]);
        fireworks->setScale(u);
        fireworks->setAnchorPoint(Vec2(0, 0));
        // Dark until its turn comes.
        fireworks->setOpacity(0);
        // Read after setScale, since the bounding box includes the scale. The middle picture
        // stands at the bottom and the outer two one picture height higher. With a 2048 wide
        // window, M = 80 and pictures 400 wide, x is 80, 824 and 1568.
        const Size size = fireworks->getBoundingBox().size;
        if (i == 0) fireworks->setPosition(Vec2(M, int(M + size.height)));
        if (i == 1) fireworks->setPosition(Vec2(int((win.width - size.width) * 0.5f), M));
        if (i == 2) fireworks->setPosition(Vec2(int(win.width - size.width - M), int(M + size.height)));
        addChild(fireworks);
        m_fireworks[i] = fireworks;
    }
    return true;
}

// False until the backdrop has its picture, because the screen beneath must still be drawn for it
// to be captured.
bool WriteEndViewController::coversWindow() const {
    return m_backdrop && m_backdrop->isVisible() && m_backdrop->isKept();
}

void WriteEndViewController::onEnter() {
    PopViewController::onEnter();
    // Entering again (the panel moved to another scene) does not restart the reward.
    if (m_started) return;
    m_started = true;
    const Size win = Director::getInstance()->getWinSize();
    AudioEngine::getInstance()->playEffect(kSound);

    Animation* animation = Animation::create();
    for (int i = 1; i <= 3; ++i) animation->addSpriteFrameWithFile(objectFrame(i));
    animation->setDelayPerUnit(kFrameSeconds);
    animation->setRestoreOriginalFrame(true);
    // The frame loop never ends, so it runs beside the flight as an action of its own; inside the
    // sequence it would keep animateEnd from being reached.
    m_objectSprite->runAction(RepeatForever::create(Animate::create(animation)));

    const int m = int(getLayoutUnit() * 40);
    const Size size = m_objectSprite->getBoundingBox().size;
    const Vec2 start(m, int(win.height - size.height - m));
    const Vec2 end(win.width - size.width - m, win.height * 0.5f);
    // BezierTo starts from where the sprite is, so the position is set before the action runs.
    // With a 2048 x 1536 window, m = 40 and a 300 x 300 figure, it flies from (40, 1196) to (1708,
    // 768) by way of the control points (296, 1004) and (1452, 960).
    m_objectSprite->setPosition(start);
    BezierConfig curve;
    curve.endPosition = end;
    curve.controlPoint_1 = Vec2(start.x + win.width / 8, start.y - win.height / 8);
    curve.controlPoint_2 = Vec2(end.x - win.width / 8, end.y + win.height / 8);
    m_objectSprite->runAction(
        Sequence::create(BezierTo::create(kDuration, curve), CallFunc::create([this] { animateEnd(); })));

    // FadeOut returns each picture to the opacity 0 that init gave it, so it stays an unseen child
    // until the panel goes.
    for (int i = 0; i < 3; ++i)
        m_fireworks[i]->runAction(Sequence::create(DelayTime::create(kFireworksDelay[i]),
                                                   FadeIn::create(kFireworksFade),
                                                   FadeOut::create(kFireworksFade)));
}

void WriteEndViewController::animateEnd() {
    // The delegate may replace the scene or show another panel; this one stays alive until the
    // frame ends (close keeps it).
    RefPtr<WriteEndViewController> self(this);
    if (m_delegate) m_delegate->WriteEndViewControllerDidAnimateEnd(this);
    // The delegate moved to another screen: the panel goes with the old one at the next step,
    // rather than show it for one frame undimmed (and drawn whole again) before the new one.
    Director* director = Director::getInstance();
    // The panel is left in place only when a different scene is waiting and the panel is still a
    // direct child of the running one. If the delegate moved it elsewhere, or there is no
    // delegate, it closes as usual.
    if (director->getNextScene() && director->getNextScene() != director->getRunningScene() &&
        getParent() == static_cast<Node*>(director->getRunningScene()))
        return;
    close();
}
