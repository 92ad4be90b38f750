#pragma once
// What the tests on the maker's server of local runs share: the server's documents (server/), and
// the two settings a developer gives to look along: LIANZI_SERVER (talk to that server, for
// example scripts/serve's http://127.0.0.1:8765, instead of the test's own) and LIANZI_SHOTS (save
// the screens there).

#include <cstdlib>
#include <string>

namespace lianzi::test {

inline const std::string& makerServerRoot() {
    static const std::string root = std::string(LIANZI_RESOURCES_DIR) + "/../server";
    return root;
}

// The environment variable `name` when set and not empty, else `fallback`.
inline std::string environmentOr(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

inline std::string makerServerOr(const std::string& own) {
    return environmentOr("LIANZI_SERVER", own);
}
inline std::string shotsFolderOr(const std::string& fallback) {
    return environmentOr("LIANZI_SHOTS", fallback);
}

}  // namespace lianzi::test
