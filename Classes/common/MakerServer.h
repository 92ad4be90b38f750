#pragma once
// The address of the maker's server (version document, app center lists): the build setting
// LIANZI_SERVER_URL unless the host points the app elsewhere (the desktop program's --server).

#include <string>

// Scheme, host and port, with no trailing "/", for example "http://127.0.0.1:8765". A setting of the
// program, chosen before the app starts (the build's, or the host's), so it is kept for the process.
const std::string& serverUrl();

// Sets the server's address; trailing slashes are dropped, an empty url restores the build setting.
void setServerUrl(const std::string& url);
// The full address of a document on the server: serverUrl() followed by path ("/tarvel/...").
std::string serverAddress(const std::string& path);

// The documents the app reads there.
constexpr const char* kVersionDocumentPath = "/tarvel/qiaolumen/version.json";
constexpr const char* kAppListHomePath = "/tarvel/app_center/applist_home.json";
constexpr const char* kAppListSortPath = "/tarvel/app_center/applist_sort.json";
