#include "Classes/common/NodeUtil.h"

#include <algorithm>
#include <cmath>

#include "engine/action/CallFunc.h"
#include "engine/action/DelayTime.h"
#include "engine/action/OrbitCamera.h"
#include "engine/action/Sequence.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"

using namespace engine;

void setNodeFitWin(Node* node) {
    if (!node) return;
    const Size& win = Director::getInstance()->getWinSize();
    const Size& content = node->getContentSize();
    // A side of zero would divide by zero below, so such a node keeps its scale and only takes the
    // window's size.
    if (content.width != 0 && content.height != 0) {
        node->setScaleY(win.height / content.height);
        node->setScaleX(win.width / content.width);
    }
    node->setContentSize(win);
}

void setNodeCoverWin(Node* node) {
    if (!node) return;
    const Size& win = Director::getInstance()->getWinSize();
    const Size& content = node->getContentSize();
    if (content.width <= 0 || content.height <= 0) return;
    // For a 1024 x 1024 picture in a 2048 x 1536 window this is max(2, 1.5) = 2. The picture
    // becomes 2048 high, and y = (1536 - 2048) / 2 = -256 cuts 256 off both top and bottom.
    const float scale = std::max(win.width / content.width, win.height / content.height);
    node->setScale(scale);
    node->setPosition(Vec2(std::floor((win.width - content.width * scale) / 2),
                           std::floor((win.height - content.height * scale) / 2)));
}

namespace {

// Two actions at once: (a) wait half, turn from angleX's edge-on position (Z 90) back to flat,
// then the callback; (b) turn from flat to edge-on in the first half, then wait.
void runFlip(Node* node, float duration, float angleX, std::function<void()> callback) {
    if (!node) return;
    const float half = duration / 2;
    FiniteTimeAction* done = callback ? CallFunc::create(std::move(callback)) : nullptr;
    // Z goes from 90 by -90 to 0. With a duration of 0.6 the delay takes 0.3 s, the turn the next
    // 0.3 s, and then the callback runs.
    node->runAction(
        Sequence::create(DelayTime::create(half), OrbitCamera::create(half, 1, 0, 90, -90, angleX, 0), done));
    // Z goes from 0 to -90 while the other sequence is still waiting; the closing delay gives both
    // sequences the same length.
    node->runAction(
        Sequence::create(OrbitCamera::create(half, 1, 0, 0, -90, angleX, 0), DelayTime::create(half)));
}

}  // namespace

void runActionFlipX(Node* node, float duration, std::function<void()> callback) {
    runFlip(node, duration, 0, std::move(callback));
}

void runActionFlipY(Node* node, float duration, std::function<void()> callback) {
    runFlip(node, duration, 90, std::move(callback));
}

void runActionFlip(Node* node, float duration, bool aboutVerticalAxis, std::function<void()> callback) {
    if (aboutVerticalAxis)
        runActionFlipX(node, duration, std::move(callback));
    else
        runActionFlipY(node, duration, std::move(callback));
}

void settleFlip(Node* node) {
    if (!node) return;
    node->setRotation(0);
    node->setAdditionalTransform(nullptr);
    // The turn drew the picture at every width on its way: the renderer's copies of those go
    // (a dozen per picture, kept as long as the picture, several times its own size).
    if (auto* sprite = dynamic_cast<Sprite*>(node))
        if (sprite->getTexture()) sprite->getTexture()->dropKeptCopies();
}
