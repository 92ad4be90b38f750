/*
 * Fills a game index or an app version into the store's key names, so each game and version has
 * its own entry.
 */
#include "Classes/GameKeys.h"

#include <cstdio>

std::string keyGuanka(int game) {
    char key[64];
    std::snprintf(key, sizeof key, kKeyGuankaFormat, game);
    return key;
}

std::string keyRunCountVersion(const std::string& appVersion) {
    return std::string("key_run_count_version_") + appVersion;
}

std::string keyAppCheckHasFinished(const std::string& appVersion) {
    return std::string("key_app_check_has_finished_") + appVersion;
}
