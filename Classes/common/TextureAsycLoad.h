#pragma once
// Loads a picture file on a background thread and hands its texture to a member function of the
// target on the main thread (the engine's AsyncImageLoader does the decoding). A file that is
// missing or no picture is logged ("can not load <path>") and never calls back. One load at a time:
// start the next after the callback of the previous. The loader keeps itself alive while a load is
// under way; a target that goes away before its callback calls cancel().

#include <functional>
#include <string>

#include "engine/base/Ref.h"
#include "engine/render/AsyncImageLoader.h"

namespace engine {
class LimitedTextureCache;
class Texture2D;
}  // namespace engine

class TextureAsycLoad : public engine::Ref {
public:
    using Callback = std::function<void(TextureAsycLoad* loader, engine::Texture2D* texture)>;

    static TextureAsycLoad* create();  // autoreleased; owners keep a reference
    virtual bool init() { return true; }

    // Calls (target->*callback)(this, texture) when the picture at path is ready. The texture is in
    // the release pool: the target retains it to keep it.
    template <typename T>
    void load(const std::string& path, void (T::*callback)(TextureAsycLoad*, engine::Texture2D*), T* target) {
        Callback bound;
        if (target && callback)
            bound = [target, callback](TextureAsycLoad* l, engine::Texture2D* t) {
                (target->*callback)(l, t);
            };
        load(path, std::move(bound), static_cast<void*>(target));
    }
    // The same with any function; `target` null (or no callback) loads without calling back.
    void load(const std::string& path, Callback callback, void* target);

    // No callback after this; the load in flight (if any) is dropped.
    void cancel();

    // For the loads that follow: the picture decoded to fit width x height pixels (0: no bound
    // that way), and kept in `cache` (taken from there when it is), where no room is a failed load.
    void setFit(int width, int height) {
        m_fitWidth = width;
        m_fitHeight = height;
    }
    void setKeepIn(engine::LimitedTextureCache* cache) { m_keepIn = cache; }

    const std::string& getPath() const { return m_path; }
    void* getTarget() const { return m_target; }
    bool isLoading() const { return m_loading; }

    ~TextureAsycLoad() override;

protected:
    TextureAsycLoad() = default;
    template <typename T, typename... Args>
    friend T* engine::createAndInit(Args&&... args);

private:
    void finish(engine::Texture2D* texture);

    std::string m_path;
    void* m_target = nullptr;  // not owned
    Callback m_callback;
    engine::AsyncImageLoader::Ticket m_ticket;
    bool m_loading = false;
    int m_fitWidth = 0;
    int m_fitHeight = 0;
    engine::LimitedTextureCache* m_keepIn = nullptr;  // not owned
};
