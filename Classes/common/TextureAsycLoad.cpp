#include "Classes/common/TextureAsycLoad.h"

#include "engine/base/Log.h"
#include "engine/render/Texture2D.h"

using namespace engine;

TextureAsycLoad* TextureAsycLoad::create() {
    return createAndInit<TextureAsycLoad>();
}

TextureAsycLoad::~TextureAsycLoad() {
    m_ticket.cancel();
}

void TextureAsycLoad::load(const std::string& path, Callback callback, void* target) {
    m_ticket.cancel();
    m_path = path;
    m_callback = std::move(callback);
    m_target = target;
    m_loading = true;
    // Each callback holds the loader until the hand-over has run.
    RefPtr<TextureAsycLoad> self(this);
    AsyncImageLoader::Options options;
    options.cacheTexture = false;  // a texture for this owner only, in the release pool
    options.fitWidth = m_fitWidth;
    options.fitHeight = m_fitHeight;
    options.keepIn = m_keepIn;
    m_ticket = AsyncImageLoader::load(
        path, [self](Texture2D* texture) { self->finish(texture); },
        [self] {
            self->m_loading = false;
            log("can not load %s", self->m_path.c_str());
        },
        options);
}

void TextureAsycLoad::cancel() {
    m_ticket.cancel();
    m_target = nullptr;
    m_callback = nullptr;
    m_loading = false;
}

void TextureAsycLoad::finish(Texture2D* texture) {
    m_loading = false;
    if (!texture || !m_target || !m_callback) return;
    // Taken out first: the callback may start the next load on this loader.
    Callback callback = std::move(m_callback);
    m_callback = nullptr;
    RefPtr<TextureAsycLoad> self(this);
    callback(this, texture);
}
