#pragma once
// Writing a picture as a PNG file that is whole on disk before anyone relies on it: the picture is
// encoded in memory, then written, synced and closed through FileOps, each step checked (a full
// disk or a failing card shows in the step that met it). Safe on any thread.

#include <string>

#include "engine/render/Image.h"

namespace engine {

// Writes `image` to `path` (replacing a file there) and syncs it. On failure the file is removed,
// the reason logged, `error` (when given) set to the errno of the step that failed (0: the
// encoder), and false returned. The caller renames it into place and syncs the folder
// (syncFolderOf) when it should appear under its final name.
bool writePngFile(const ImageData& image, const std::string& path, int* error = nullptr);

// Makes a new entry, a rename or a removal in the folder of `path` durable (FileOps). False, with
// errno, when the folder could not be synced; some file systems cannot sync a folder at all
// (folderSyncUnsupported).
bool syncFolderOf(const std::string& path);
// Whether a folder sync's errno says only that this file system does not sync folders.
bool folderSyncUnsupported(int error);

// A worker thread that encoded pictures calls this as it ends (frees what SDL keeps per thread).
void endPictureWorker();

}  // namespace engine
