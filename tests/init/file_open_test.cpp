/*
 * Tests file_open with each of its modes on files that can and cannot be opened. The outcome shows
 * in three places: the returned status, the pointer in the file struct, and the text sent to the
 * message and warning channels, which the two tests check separately.
 */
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
  // The modes r and w are binary, i and o text. A write fails here because the directory is
  // missing, and an unknown mode is refused even though the file exists.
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
    // The pointer must be set exactly when the status is 0, since callers go on to use or close
    // it.
    EXPECT_EQ(f.ptr != nullptr, c.status == 0) << c.mode;
    if (f.ptr)
      std::fclose(f.ptr);
  }
}

// Beside the model's message, the warning channel says why and where the
// file was looked for: a relative name from the run's directory, with the
// absolute path and a missing directory named.
TEST(FileOpen, ExplainsWhereAFileThatCannotBeOpenedWasLookedFor) {
  TempDir dir;
  const std::string base = dir.path().string();
  dir.write("plain.txt", "x\n");
  // Reading modes speak of the file looked for, writing ones of the file to create. The part in
  // brackets appears when the parent is missing or is no directory; none.rst has a good parent, so
  // it gets none. An absolute name gets just the system's reason.
  struct Case {
    const char* name;
    char mode;
    std::string warning;
  } cases[] = {
      {"met/none.mtc", 'i',
       "met/none.mtc: No such file or directory; relative names are taken from " + base +
           ", so the file looked for is " + base + "/met/none.mtc (" + base +
           "/met does not exist)\n"},
      {"none.rst", 'r',
       "none.rst: No such file or directory; relative names are taken from " + base +
           ", so the file looked for is " + base + "/none.rst\n"},
      {"out/run.dayout", 'w',
       "out/run.dayout: No such file or directory; relative names are taken from " + base +
           ", so the file to create is " + base + "/out/run.dayout (" + base +
           "/out does not exist)\n"},
      {"plain.txt/x", 'i',
       "plain.txt/x: Not a directory; relative names are taken from " + base +
           ", so the file looked for is " + base + "/plain.txt/x (" + base +
           "/plain.txt is not a directory)\n"},
      {"/no/such/file", 'i', "/no/such/file: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    file f;
    f.name = c.name;
    pindor_test::Captured cap;
    // Relative names are resolved from this directory, not from the one the test process runs in,
    // so the expected paths can be built from base.
    cap.ctx.base_dir = dir.path();
    EXPECT_EQ(file_open(cap.ctx, f, c.mode), 1) << c.name;
    EXPECT_EQ(cap.sink.warnings, c.warning) << c.name;
  }
}
