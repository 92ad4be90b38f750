/*
 * Draws nodes into an offscreen texture and shows that texture through a child sprite. begin
 * pushes the texture as the renderer's target and end pops it, so the calls must pair up. Saving
 * reads the pixels back first; the asynchronous form then hands them to a detached thread, which
 * writes the PNG and queues the callback under a mutex, and a scheduled function runs the queued
 * callbacks later. Without a renderer the drawing calls do nothing, but the node keeps its size.
 */
#include "engine/render/RenderTexture.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/sched/Scheduler.h"

namespace engine {

namespace {

// Finished asynchronous saves wait here until the main thread picks them up.
struct SaveQueue {
    std::mutex mutex;
    std::condition_variable idle;
    // Saves started whose worker has not finished yet. The mutex guards this count and the list
    // below.
    int pending = 0;
    std::vector<std::function<void()>> finished;
};

SaveQueue& saveQueue() {
    static SaveQueue* queue = new SaveQueue();  // never destroyed: workers may outlive main()
    return *queue;
}

int s_saveTarget;  // scheduler target for draining the finished saves

// The list and the count are read under one lock, and a worker updates both under one lock, so a
// count of 0 means the swapped list already holds the last callbacks. They run after the lock is
// released, so workers need not wait for them.
void drainFinishedSaves(float) {
    std::vector<std::function<void()>> done;
    bool more;
    {
        std::lock_guard<std::mutex> lock(saveQueue().mutex);
        done.swap(saveQueue().finished);
        more = saveQueue().pending > 0;
    }
    for (auto& fn : done) fn();
    if (!more) Director::getInstance()->getScheduler()->unschedule("RenderTexture.saves", &s_saveTarget);
}

Renderer* renderer() {
    return Director::getInstance()->getRenderer();
}

}  // namespace

RenderTexture* RenderTexture::create(int width, int height, PixelFormat) {
    auto* rt = new RenderTexture();
    if (!rt->initWithWidthAndHeight(width, height)) {
        delete rt;
        return nullptr;
    }
    rt->autorelease();
    return rt;
}

bool RenderTexture::initWithWidthAndHeight(int width, int height) {
    if (!Node::init() || width <= 0 || height <= 0) return false;
    m_width = width;
    m_height = height;
    if (Renderer* r = renderer()) m_texture = r->createRenderTarget(width, height);
    if (!m_texture) {
        // Logged only when a renderer exists but failed; running without one is an expected case.
        if (renderer()) log("RenderTexture: cannot make a %dx%d target; it stays empty", width, height);
        m_texture = Texture2D::createWithHandle(nullptr, width, height, true);
    }
    m_texture->retain();
    m_sprite = Sprite::createWithTexture(m_texture);
    m_sprite->setAnchorPoint(Vec2(0, 0));
    m_sprite->setPosition(Vec2(0, 0));
    addChild(m_sprite);
    setAnchorPoint(Vec2(0, 0));
    // Has to follow the creation of the sprite, because the override below also sets the sprite's
    // texture rectangle.
    setContentSize(Size(float(width), float(height)));
    return true;
}

RenderTexture::~RenderTexture() {
    if (m_texture) m_texture->release();
}

int RenderTexture::getPixelsWide() const {
    return m_width;
}
int RenderTexture::getPixelsHigh() const {
    return m_height;
}

void RenderTexture::setContentSize(const Size& size) {
    Node::setContentSize(size);
    // Until the sprite exists only the node's size is stored.
    if (!m_sprite) return;
    // Show the bottom-left part of the texture (rows are stored top first).
    const float w = std::min(size.width, float(m_width)), h = std::min(size.height, float(m_height));
    // With a 100 x 80 texture and a content size of 60 x 50 the rectangle is (0, 30, 60, 50): the
    // lowest 50 rows. A larger size is cut to the texture, and a negative one shows nothing.
    m_sprite->setTextureRect(Rect(0, float(m_height) - h, std::max(0.0f, w), std::max(0.0f, h)));
}

void RenderTexture::begin() {
    // Counted even without a renderer, so the pairing checks in end and drawNode work in
    // logic-only runs too.
    ++m_beginDepth;
    if (Renderer* r = renderer()) r->pushTarget(m_texture);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    begin();
    // Components are expected in 0..1. Adding 0.5 rounds to the nearest byte: 0.5 becomes 128 and
    // 1 becomes 255.
    if (Renderer* rr = renderer())
        rr->clear(Color4B(uint8_t(r * 255 + 0.5f), uint8_t(g * 255 + 0.5f), uint8_t(b * 255 + 0.5f),
                          uint8_t(a * 255 + 0.5f)));
}

void RenderTexture::end() {
    // An unmatched end must not pop a target that someone else pushed.
    if (m_beginDepth == 0) {
        log("RenderTexture: end without begin");
        return;
    }
    --m_beginDepth;
    if (Renderer* r = renderer()) r->popTarget();
    sceneChanged();  // the picture's pixels changed
}

void RenderTexture::drawNode(Node* node) {
    if (!node) return;
    if (m_beginDepth == 0) {
        log("RenderTexture: drawNode outside begin/end");
        return;
    }
    if (Renderer* r = renderer()) node->visit(*r, AffineTransform::IDENTITY, 255);
}

void RenderTexture::clear(float r, float g, float b, float a) {
    beginWithClear(r, g, b, a);
    end();
}

Image* RenderTexture::newImage() {
    Renderer* r = renderer();
    if (!r || !m_texture->isValid()) return nullptr;
    // readPixels works on the current target, so the texture is pushed for the read and popped to
    // restore whatever was being drawn into.
    r->pushTarget(m_texture);
    Image* image = r->readPixels(Rect(0, 0, float(m_width), float(m_height)));
    r->popTarget();
    return image;
}

std::string RenderTexture::fullSavePath(const std::string& path) const {
    if (path.empty() || path[0] == '/') return path;
    std::string dir = FileUtils::getInstance()->getWritablePath();
    // With a writable path of "/data" or "/data/", "shot.png" becomes "/data/shot.png" either way.
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir + path;
}

bool RenderTexture::saveToFile(const std::string& path) {
    Image* image = newImage();
    if (!image) {
        log("RenderTexture: nothing to save to %s", path.c_str());
        return false;
    }
    return image->saveToFile(fullSavePath(path));
}

void RenderTexture::saveToFileAsync(const std::string& path,
                                    std::function<void(bool, const std::string&)> done) {
    const std::string full = fullSavePath(path);
    Image* image = newImage();
    if (!image) {
        log("RenderTexture: nothing to save to %s", path.c_str());
        if (done)
            Director::getInstance()->getScheduler()->performFunctionInMainThread(
                [done, full] { done(false, full); });
        return;
    }
    // The image is autoreleased and may be gone before the worker is done, so the pixels are held
    // separately.
    ImageData pixels = image->imageData();
    {
        std::lock_guard<std::mutex> lock(saveQueue().mutex);
        // Raised before the drain is scheduled and the thread starts; otherwise a drain or a wait
        // could see 0 while this save is still under way.
        ++saveQueue().pending;
    }
    Director::getInstance()->getScheduler()->schedule(drainFinishedSaves, &s_saveTarget, 0.0f, false,
                                                      "RenderTexture.saves");
    // The worker touches only its own copy of the pixels and the queue.
    std::thread([pixels = std::move(pixels), full, done = std::move(done)]() mutable {
        const bool ok = Image::savePng(pixels, full);
        // Runs before the count drops, so waitForPendingSaves returns only after the codec's
        // per-thread cleanup.
        ImageCodec::get().endWorkerThread();
        SaveQueue& q = saveQueue();
        std::lock_guard<std::mutex> lock(q.mutex);
        if (done) q.finished.push_back([done, ok, full] { done(ok, full); });
        --q.pending;
        q.idle.notify_all();
    }).detach();
}

// Does not run the callbacks; they stay queued for the drain. Workers need nothing from the
// waiting thread except the mutex, which the wait releases, so the main thread can block here.
void RenderTexture::waitForPendingSaves() {
    SaveQueue& q = saveQueue();
    std::unique_lock<std::mutex> lock(q.mutex);
    q.idle.wait(lock, [&q] { return q.pending == 0; });
}

}  // namespace engine
