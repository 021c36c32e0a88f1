#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "init.h"
#include "test_support.h"

using pindor_test::TempDir;

TEST(FileOpen, OpensInEachModeOrSaysWhy) {
  TempDir dir;
  const std::string exists = dir.write("exists.txt", "x\n");
  const std::string missing = (dir.path() / "no" / "such.txt").string();
  struct Case {
    char mode;
    std::string name;
    int status;
    std::string output;
  } cases[] = {
      {'r', exists, 0, ""},
      {'i', exists, 0, ""},
      {'w', (dir.path() / "new.bin").string(), 0, ""},
      {'o', (dir.path() / "new.txt").string(), 0, ""},
      {'r', missing, 1, "Can't open " + missing + " for binary read ... Exiting\n"},
      {'i', missing, 1, "Can't open " + missing + " for ascii read ... Exiting\n"},
      {'w', missing, 1, "Can't open " + missing + " for binary write ... Exiting\n"},
      {'o', missing, 1, "Can't open " + missing + " for ascii write ... Exiting\n"},
      {'x', exists, 1, "Invalid file mode for file_open ... Exiting\n"},
  };
  for (const Case& c : cases) {
    file f;
    f.name = c.name;
    pindor_test::Captured cap;
    EXPECT_EQ(file_open(cap.ctx, f, c.mode), c.status) << c.mode;
    EXPECT_EQ(cap.sink.messages, c.output) << c.mode;
    EXPECT_EQ(f.ptr != nullptr, c.status == 0) << c.mode;
    if (f.ptr)
      std::fclose(f.ptr);
  }
}
