#pragma once
// Textures kept under a memory ceiling, the least recently used let go first: the pictures a list
// fetched from outside, so a row that scrolls back shows its picture without decoding it again, and
// so that all of them together stay within a bound whatever the list holds. A texture counts
// width x height x 4 bytes for as long as the cache keeps it, shown or not; one that something
// else still holds (a sprite showing it) is never let go, so while the shown ones fill the ceiling
// a new picture is refused. Main thread only.

#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>

#include "engine/base/Ref.h"

namespace engine {

class Texture2D;

class LimitedTextureCache {
public:
    explicit LimitedTextureCache(size_t ceilingBytes);
    ~LimitedTextureCache();
    LimitedTextureCache(const LimitedTextureCache&) = delete;
    LimitedTextureCache& operator=(const LimitedTextureCache&) = delete;

    // The texture kept under `key`, now the most recently used; null when none is.
    Texture2D* find(const std::string& key);
    // Keeps `texture` under `key` (replacing what was kept there), letting go of textures nobody
    // else holds, least recently used first, until it fits. False, and nothing kept, when it does
    // not fit even then: the caller treats the picture as not loaded.
    bool add(const std::string& key, Texture2D* texture);
    // Lets go of every texture that nobody else holds.
    void trim();
    void clear();

    size_t bytes() const { return m_bytes; }
    size_t ceiling() const { return m_ceiling; }
    void setCeiling(size_t bytes);
    size_t count() const { return m_entries.size(); }

    static size_t costOf(const Texture2D* texture);

private:
    struct Entry {
        std::string key;
        RefPtr<Texture2D> texture;
        size_t cost = 0;
    };
    using List = std::list<Entry>;  // most recently used first

    void erase(List::iterator it);
    // Lets go of unheld textures from the least recently used end until `needed` more bytes fit.
    void makeRoom(size_t needed);

    size_t m_ceiling;
    size_t m_bytes = 0;
    List m_entries;
    std::unordered_map<std::string, List::iterator> m_index;
};

}  // namespace engine
