#pragma once
// A texture to draw into that keeps its pixels between frames. Texture pixel (x, y), counted from the
// bottom-left, shows at the node's local point (x, y): the node's anchor is (0, 0) and its content
// size (at first the texture size) limits how much of the texture it shows.
//   rt->begin(); rt->drawNode(pen); rt->end();
// Main thread only; saveToFileAsync encodes on a worker.

#include <functional>
#include <string>

#include "engine/scene/Node.h"

namespace engine {

class Image;
class Sprite;
class Texture2D;

enum class PixelFormat { RGBA8888 };

class RenderTexture : public Node {
public:
    // Transparent (0, 0, 0, 0) at first. Without a renderer (logic-only tests) it has its size but
    // draws and keeps nothing. nullptr for a size of zero.
    static RenderTexture* create(int width, int height, PixelFormat format = PixelFormat::RGBA8888);
    bool initWithWidthAndHeight(int width, int height);

    // Draws between begin and end go into the texture (nested render textures are allowed).
    void begin();
    void beginWithClear(float r, float g, float b, float a);
    void end();
    // Draws node and its children with the node's own transform (its parents are ignored). Only
    // between begin and end.
    void drawNode(Node* node);
    // Clears the whole texture (outside begin/end as well).
    void clear(float r, float g, float b, float a);

    Sprite* getSprite() const { return m_sprite; }
    Texture2D* getTexture() const { return m_texture; }
    int getPixelsWide() const;
    int getPixelsHigh() const;

    // The pixels as a new autoreleased image, rows top first; nullptr without a renderer.
    Image* newImage();
    // Writes a PNG (relative paths go under the writable folder). Blocks while encoding.
    bool saveToFile(const std::string& path);
    // Reads the pixels now, encodes and writes on a worker thread, then calls done(ok, full path) on
    // the main thread during a later frame.
    void saveToFileAsync(const std::string& path, std::function<void(bool, const std::string&)> done);
    // Blocks until every asynchronous save has written its file (tests, shutdown).
    static void waitForPendingSaves();

    void setContentSize(const Size& size) override;

    ~RenderTexture() override;

protected:
    RenderTexture() = default;
    std::string fullSavePath(const std::string& path) const;

    Texture2D* m_texture = nullptr;  // retained
    Sprite* m_sprite = nullptr;      // child
    int m_width = 0, m_height = 0;
    int m_beginDepth = 0;
};

}  // namespace engine
