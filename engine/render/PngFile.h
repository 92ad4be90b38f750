#pragma once
// Writing a picture as a PNG file that is whole on disk before anyone relies on it: the encoder's
// result is checked, the file is read back for the PNG signature and the closing IEND chunk (a full
// disk cuts a file short without the encoder noticing), and its data is synced. Safe on any thread.

#include <string>

#include "engine/render/Image.h"

namespace engine {

// Writes `image` to `path` (replacing a file there) and syncs it. On failure the file is removed,
// the reason logged, and false returned. The caller renames it into place and syncs the folder
// (syncFolderOf) when it should appear under its final name.
bool writePngFile(const ImageData& image, const std::string& path);

// Makes a rename or removal in the folder of `path` durable. Some file systems cannot sync a
// folder; that is not reported.
void syncFolderOf(const std::string& path);

// A worker thread that encoded pictures calls this as it ends (frees what SDL keeps per thread).
void endPictureWorker();

}  // namespace engine
