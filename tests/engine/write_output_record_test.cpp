#include <gtest/gtest.h>

#include <cstring>

#include "pindor_routines.h"
#include "test_support.h"

using pindor_test::TempDir;

TEST(WriteOutputRecord, WritesTheFloatsInNativeOrder) {
  TempDir dir;
  file out;
  out.name = (dir.path() / "a.dayout").string();
  out.ptr = std::fopen(out.name.c_str(), "wb");
  const float values[3] = {1.5f, -2.25f, 3.0e-7f};
  EXPECT_EQ(write_output_record(out, values, 3, 0, 0), 0);
  EXPECT_EQ(write_output_record(out, values, 0, 0, 1), 0);  // an empty record writes nothing
  std::fclose(out.ptr);
  const std::string bytes = pindor_test::read_file(out.name);
  ASSERT_EQ(bytes.size(), sizeof values);
  EXPECT_EQ(std::memcmp(bytes.data(), values, sizeof values), 0);
}

TEST(WriteOutputRecord, ShortWriteIsReportedWithFileYearAndDay) {
  TempDir dir;
  const std::string path = dir.write("ro.dayout", "");
  file out;
  out.name = path;
  out.ptr = std::fopen(path.c_str(), "rb");  // a read-only stream stores nothing
  const float values[2] = {1.0f, 2.0f};
  testing::internal::CaptureStdout();
  EXPECT_EQ(write_output_record(out, values, 2, 4, 17), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Error writing to " + path + ": simyear = 4, simday = 17\n");
  std::fclose(out.ptr);

  file closed;
  closed.name = "never_opened";
  testing::internal::CaptureStdout();
  EXPECT_EQ(write_output_record(closed, values, 2, 0, 365), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Error writing to never_opened: simyear = 0, simday = 365\n");
}
