/*
 * Writes a picture as a PNG and returns true only once the file has been reopened, checked at both
 * ends and flushed with fsync. A failure at any of these steps is logged and the file at that path
 * removed. Flushing the folder is a separate call, to be made after the write, since writePngFile
 * does not do it.
 */
#include "engine/render/PngFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/render/ImageCodec.h"

namespace engine {

namespace {

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// The last chunk of every PNG: length 0, "IEND", its CRC.
constexpr unsigned char kEnd[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xae, 0x42, 0x60, 0x82};

// Loops because pread may return fewer bytes than asked; reaching the end of the file first counts
// as failure.
bool readAt(int fd, off_t offset, unsigned char* out, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, out + done, size - done, offset + off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// Why the file at fd is not a whole PNG, or nullptr when it is.
const char* checkWhole(int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0) return "cannot read it back";
    // Keeps the tail offset below from going negative: a 10-byte file would give 10 - 12 = -2.
    if (st.st_size < off_t(sizeof kSignature + sizeof kEnd)) return "it was cut short";
    unsigned char head[sizeof kSignature], tail[sizeof kEnd];
    if (!readAt(fd, 0, head, sizeof head) || !readAt(fd, st.st_size - off_t(sizeof tail), tail, sizeof tail))
        return "cannot read it back";
    if (std::memcmp(head, kSignature, sizeof head) != 0) return "it is not a PNG";
    if (std::memcmp(tail, kEnd, sizeof tail) != 0) return "it was cut short (no end chunk; disk full?)";
    return nullptr;
}

}  // namespace

bool writePngFile(const ImageData& image, const std::string& path) {
    if (image.empty() || path.empty()) {
        log("PngFile: nothing to write to %s", path.c_str());
        return false;
    }
    const char* why = nullptr;
    // The errno of the failed call, copied before close or remove can overwrite it; 0 means there
    // is no system reason to log.
    int saved = 0;
    if (!ImageCodec::get().encodePng(image, path, false)) {
        why = "the encoder failed";
    } else {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            why = "cannot open it again";
            saved = errno;
        } else {
            why = checkWhole(fd);
            // fsync flushes the file's data even though this descriptor is read-only and did not
            // write it.
            if (!why && ::fsync(fd) != 0) {
                why = "fsync failed";
                saved = errno;
            }
            ::close(fd);
        }
    }
    if (!why) return true;
    std::remove(path.c_str());
    if (saved)
        log("PngFile: cannot write %s: %s (%s)", path.c_str(), why, std::strerror(saved));
    else
        log("PngFile: cannot write %s: %s", path.c_str(), why);
    return false;
}

// Makes a new or renamed entry in the folder durable, which fsync on the file alone need not do.
// Best effort: errors are not reported.
void syncFolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    // "a/b.png" gives "a", "/b.png" gives "/" and "b.png" gives ".".
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

void endPictureWorker() {
    ImageCodec::get().endWorkerThread();
}

}  // namespace engine
