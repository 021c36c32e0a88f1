/*
 * Checks the binary record writer through real temporary files: a good write is read back as
 * floats, while a failed one must return 1 and print one message built from the file's name and
 * the year and day arguments.
 */
#include <gtest/gtest.h>

#include "output_files.h"
#include "pindor_routines.h"

using pindor_test::OutFile;
using pindor_test::TempDir;

TEST(WriteOutputRecord, WritesTheFloatsInNativeOrder) {
  TempDir dir;
  OutFile out(dir, "a.dayout");
  const float values[3] = {1.5f, -2.25f, 3.0e-7f};
  EXPECT_EQ(write_output_record(out.f, values, 3, 0, 0), 0);
  // A count of 0 must count as success, not as a short write.
  EXPECT_EQ(write_output_record(out.f, values, 0, 0, 1), 0);  // an empty record writes nothing
  EXPECT_EQ(out.floats(), std::vector<float>(values, values + 3));
}

TEST(WriteOutputRecord, ShortWriteIsReportedWithFileYearAndDay) {
  TempDir dir;
  OutFile ro = OutFile::unwritable(dir, "ro.dayout");
  const float values[2] = {1.0f, 2.0f};
  testing::internal::CaptureStdout();
  EXPECT_EQ(write_output_record(ro.f, values, 2, 4, 17), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Error writing to " + ro.f.name + ": simyear = 4, simday = 17\n");

  // Only the name is set, since the message needs nothing else from the file.
  file closed;
  closed.name = "never_opened";
  testing::internal::CaptureStdout();
  EXPECT_EQ(write_output_record(closed, values, 2, 0, 365), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Error writing to never_opened: simyear = 0, simday = 365\n");
}
