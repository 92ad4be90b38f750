/*
 * Encodes a picture in memory and checks the result before FileOps is asked for anything, so an
 * encoder failure leaves a file already at the path as it was. Create, write, fsync and close then
 * run in that order; the first step to fail supplies the errno, and the file is removed. Only the
 * file itself is synced here, so its directory entry needs the separate folder sync afterwards.
 */
#include "engine/render/PngFile.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/FileOps.h"
#include "engine/render/ImageCodec.h"

namespace engine {

namespace {

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// The last chunk of every PNG: length 0, "IEND", its CRC.
constexpr unsigned char kEnd[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xae, 0x42, 0x60, 0x82};

// The size test has to come first: from 20 bytes on (8 + 12) both comparisons stay inside the
// buffer and the subtraction cannot wrap.
bool isWholePng(const std::vector<unsigned char>& png) {
    return png.size() >= sizeof kSignature + sizeof kEnd &&
           std::memcmp(png.data(), kSignature, sizeof kSignature) == 0 &&
           std::memcmp(png.data() + png.size() - sizeof kEnd, kEnd, sizeof kEnd) == 0;
}

// Every byte, or false with errno (a short write that cannot go on is ENOSPC).
bool writeAll(FileOps& ops, int fd, const unsigned char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ops.write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        // A zero return sets no errno and makes no progress, so without this exit the loop could
        // spin for ever.
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        // A write may take fewer bytes than offered: if 60 of 100 are taken, the next pass offers
        // the other 40.
        data += n;
        size -= size_t(n);
    }
    return true;
}

}  // namespace

bool writePngFile(const ImageData& image, const std::string& path, int* error) {
    if (error) *error = 0;
    if (image.empty() || path.empty()) {
        log("PngFile: nothing to write to %s", path.c_str());
        return false;
    }
    std::vector<unsigned char> png;
    if (!ImageCodec::get().encodePngData(image, false, png) || !isWholePng(png)) {
        log("PngFile: cannot write %s: the encoder failed", path.c_str());
        return false;
    }
    FileOps& ops = FileOps::get();
    const int fd = ops.createFile(path);
    if (fd < 0) {
        // Kept at once, since later library calls may overwrite errno.
        const int saved = errno;
        if (error) *error = saved;
        log("PngFile: cannot write %s: cannot create it (%s)", path.c_str(), std::strerror(saved));
        return false;
    }
    // Holds the first failure. The descriptor is closed either way, but a close error counts only
    // when nothing failed before it.
    const char* why = nullptr;
    int saved = 0;
    if (!writeAll(ops, fd, png.data(), png.size())) {
        why = "it was cut short";
        saved = errno;
    } else if (ops.fsync(fd) != 0) {
        why = "fsync failed";
        saved = errno;
    }
    // A failed close may be the first word of a write that never reached the disk.
    if (ops.close(fd) != 0 && !why) {
        why = "close failed";
        saved = errno;
    }
    if (!why) return true;
    ops.unlink(path);
    if (error) *error = saved;
    log("PngFile: cannot write %s: %s (%s)", path.c_str(), why, std::strerror(saved));
    return false;
}

bool syncFolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    // "a/b.png" gives "a", "/b.png" gives "/", and "b.png" gives ".".
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    return FileOps::get().syncDirectory(folder) == 0;
}

bool folderSyncUnsupported(int error) {
    return error == EINVAL || error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS || error == EBADF ||
           error == EISDIR;
}

void endPictureWorker() {
    ImageCodec::get().endWorkerThread();
}

}  // namespace engine
