// Table-driven checks of the block readers: each case is an init file text,
// the exact standard output of the reader, its status and the word the
// reader leaves next in the file.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "block_reader_support.h"
#include "pindor_records.h"
#include "test_support.h"

namespace pindor_test {

struct ReaderCase {
  const char* what;    // what the case shows
  std::string init;    // init file text; $D stands for the fixture directory
  std::string output;  // exact standard output; $D as above, @ for the init file
  int status;
  std::string next;  // the next word of the init file afterwards ("" at its end)
};

// Fills in the fixture directory ($D) and the init file name (@).
inline std::string expand(const std::string& text, const TempDir& dir, const std::string& init) {
  return block_test::replace_all(block_test::replace_all(text, "$D", dir.path().string()), "@",
                                 init);
}

// Writes each case's init file into dir, runs read on it and checks the
// output, the status and the next word.
template <class Read>
void expect_reader_cases(const TempDir& dir, const std::vector<ReaderCase>& cases, Read read) {
  for (const ReaderCase& c : cases) {
    const std::string path = (dir.path() / "init.txt").string();
    OpenText in(dir.write("init.txt", expand(c.init, dir, path)));
    pindor_test::Captured cap;
    const int status = read(cap.ctx, in.f);
    const std::string out = cap.sink.messages;
    EXPECT_EQ(out, expand(c.output, dir, path)) << c.what;
    EXPECT_EQ(status, c.status) << c.what;
    char next[256] = "";
    if (std::fscanf(in.f.ptr, "%255s", next) != 1)
      next[0] = '\0';
    EXPECT_EQ(std::string(next), expand(c.next, dir, path)) << c.what;
  }
}

}  // namespace pindor_test
