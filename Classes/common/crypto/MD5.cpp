/*
 * Computes MD5 digests with OpenSSL, as sixteen raw bytes or as lowercase hexadecimal text built
 * from them.
 */
#include "Classes/common/MD5.h"

#include <openssl/evp.h>

#include <cstring>

#include "engine/base/Log.h"

void MD5_encode(const void* data, size_t length, unsigned char* out) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(data, length, digest, &size, EVP_md5(), nullptr) != 1 || size != 16) {
        engine::log("MD5 digest failed");
        // A failed digest leaves out filled with zeros rather than unset.
        std::memset(out, 0, 16);
        return;
    }
    std::memcpy(out, digest, 16);
}

std::string MD5_hex(const std::string& data) {
    unsigned char digest[16];
    MD5_encode(data.data(), data.size(), digest);
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char byte : digest) {
        // High half first: 0x3f gives "3", then "f".
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 15];
    }
    return hex;
}
