#include <gtest/gtest.h>

#include <string>

#include "src/run/digest_internal.h"
#include "test_support.h"

TEST(Digest, KnownDigestsOfTextsAndFiles) {
  // The digests of FIPS 180-2's first example and of nothing.
  EXPECT_EQ(pindor::sha256_hex("abc"),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(pindor::sha256_hex(""),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");

  pindor_test::TempDir dir;
  const std::string big(200000, 'x');
  std::string hex;
  ASSERT_TRUE(pindor::sha256_file(dir.write("big.txt", big), hex));
  EXPECT_EQ(hex, pindor::sha256_hex(big));
  EXPECT_FALSE(pindor::sha256_file((dir.path() / "missing").string(), hex));
  // A device or a directory has no content to digest, and is not read.
  EXPECT_FALSE(pindor::sha256_file("/dev/zero", hex));
  EXPECT_FALSE(pindor::sha256_file(dir.path().string(), hex));
}
