#pragma once
// MD5 digests (cache file names).

#include <cstddef>
#include <string>

// The 16-byte MD5 digest of `length` bytes at `data` into `out` (16 bytes).
void MD5_encode(const void* data, size_t length, unsigned char* out);
// The digest as 32 lower-case hexadecimal digits.
std::string MD5_hex(const std::string& data);
