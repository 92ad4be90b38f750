// Compiled as a file of the app (with the app's flags and libraries) including one header, named by
// LIANZI_PROBE_HEADER: a third-party library's header must stop the compile (tests/CMakeLists.txt).
#include LIANZI_PROBE_HEADER

int lianziIncludeProbe() {
    return 0;
}
