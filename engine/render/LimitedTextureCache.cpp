/*
 * Keeps textures in a list ordered by last use, with a map from key to list position and a running
 * byte total that add, erase and clear keep in step. A lookup moves its entry to the front, so
 * makeRoom can walk from the back and meet the longest unused first. A reference count of 1 marks
 * a texture only the cache holds.
 */
#include "engine/render/LimitedTextureCache.h"

#include <iterator>

#include "engine/render/Texture2D.h"

namespace engine {

LimitedTextureCache::LimitedTextureCache(size_t ceilingBytes) : m_ceiling(ceilingBytes) {}

LimitedTextureCache::~LimitedTextureCache() {
    clear();
}

size_t LimitedTextureCache::costOf(const Texture2D* texture) {
    return texture ? size_t(texture->getPixelsWide()) * size_t(texture->getPixelsHigh()) * 4 : 0;
}

Texture2D* LimitedTextureCache::find(const std::string& key) {
    auto found = m_index.find(key);
    if (found == m_index.end()) return nullptr;
    // Splicing relinks the node without invalidating iterators, so the one stored in m_index stays
    // right.
    m_entries.splice(m_entries.begin(), m_entries, found->second);
    return found->second->texture.get();
}

bool LimitedTextureCache::add(const std::string& key, Texture2D* texture) {
    if (!texture) return false;
    // Holds the texture across the erase below, which may drop the cache's reference to this same
    // texture.
    RefPtr<Texture2D> keep(texture);
    auto found = m_index.find(key);
    if (found != m_index.end()) erase(found->second);
    const size_t cost = costOf(texture);
    if (cost > m_ceiling) return false;
    makeRoom(cost);
    if (m_bytes + cost > m_ceiling) return false;
    m_entries.push_front(Entry{key, keep, cost});
    m_index[key] = m_entries.begin();
    m_bytes += cost;
    return true;
}

void LimitedTextureCache::makeRoom(size_t needed) {
    auto it = m_entries.end();
    while (it != m_entries.begin() && m_bytes + needed > m_ceiling) {
        --it;
        // Held by the cache alone: nothing shows it.
        if (it->texture->getReferenceCount() == 1) {
            auto unused = it++;
            erase(unused);
        }
    }
}

void LimitedTextureCache::erase(List::iterator it) {
    m_bytes -= it->cost;
    // The key lives inside the entry, so the index is cleared first.
    m_index.erase(it->key);
    m_entries.erase(it);
}

void LimitedTextureCache::trim() {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        auto next = std::next(it);
        if (it->texture->getReferenceCount() == 1) erase(it);
        it = next;
    }
}

void LimitedTextureCache::setCeiling(size_t bytes) {
    m_ceiling = bytes;
    // Textures in use stay, so bytes() can remain above a lowered ceiling.
    makeRoom(0);
}

void LimitedTextureCache::clear() {
    m_index.clear();
    m_entries.clear();
    m_bytes = 0;
}

}  // namespace engine
