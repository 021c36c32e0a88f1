/*
 * Computes SHA-256 with OpenSSL in two ways, in one call over bytes in memory and in 64 KiB pieces
 * over a file, and both finish in the same conversion to hexadecimal.
 */
#include <openssl/evp.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "digest_internal.h"

namespace pindor {

namespace {

struct digest_context {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  ~digest_context() { EVP_MD_CTX_free(ctx); }
};

constexpr char kDigits[] = "0123456789abcdef";

std::string to_hex(const unsigned char* digest, unsigned int n) {
  std::string hex;
  for (unsigned int i = 0; i < n; ++i) {
    // The high half of the byte comes first: 0x4f gives '4' (79 >> 4), then 'f' (79 & 15).
    hex.push_back(kDigits[digest[i] >> 4]);
    hex.push_back(kDigits[digest[i] & 15]);
  }
  return hex;
}

}  // namespace

std::string sha256_hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &n, EVP_sha256(), nullptr);
  return to_hex(digest, n);
}

bool sha256_file(const std::string& path, std::string& hex) {
  // Only a regular file has a content to digest (a device may never end).
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec))
    return false;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
  digest_context d;
  if (!f || d.ctx == nullptr || EVP_DigestInit_ex(d.ctx, EVP_sha256(), nullptr) != 1)
    return false;
  std::array<char, 65536> buf;
  std::size_t got;
  while ((got = std::fread(buf.data(), 1, buf.size(), f.get())) > 0)
    EVP_DigestUpdate(d.ctx, buf.data(), got);
  // fread returns 0 at the end of the file and on an error alike; without this test a partly read
  // file would get a digest.
  if (std::ferror(f.get()))
    return false;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_DigestFinal_ex(d.ctx, digest, &n);
  hex = to_hex(digest, n);
  return true;
}

}  // namespace pindor
