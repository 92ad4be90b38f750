// A browser page cannot start programs, and Emscripten's C library has no posix_spawnp: code that
// would start a helper program (the font lookup through fc-match) is told it could not, and falls
// back as it does when the program is missing.
#include <spawn.h>

#include <cerrno>

extern "C" int posix_spawnp(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*,
                            char* const[], char* const[]) {
    return ENOSYS;
}
