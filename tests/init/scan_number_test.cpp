/*
 * Reads one number from a temporary file with scan_number and checks the status, the value, the
 * silence on stdout and where the stream stands afterwards. The next word in the stream shows how
 * much was consumed.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "pindor_routines.h"
#include "test_support.h"

using pindor_test::OpenText;
using pindor_test::TempDir;

TEST(ScanNumber, ReadsNumbersAcrossLineEnds) {
  struct Case {
    const char* content;
    char type;
    int status;
    const char* value;  // the value read (%.17g or %d)
    const char* next;   // the rest of the stream's first word afterwards
  };
  // A refused number may still be consumed: 2147483648 is one above the largest int, so the status
  // is 1, yet the next word is x. With "- 5" the sign is taken and 5 remains, while "abc" stays
  // whole.
  const Case cases[] = {
      {"  2001 1", 'i', 0, "2001", "1"},
      {"\n\n-7\n3", 'i', 0, "-7", "3"},
      {"+12abc", 'i', 0, "12", "abc"},
      {"12.5", 'i', 0, "12", ".5"},
      {"2147483647 x", 'i', 0, "2147483647", "x"},
      {"-2147483648 x", 'i', 0, "-2147483648", "x"},
      {"2147483648 x", 'i', 1, "0", "x"},
      {"123456789012345678901234567890 x", 'i', 1, "0", "x"},
      {"abc", 'i', 1, "0", "abc"},
      {"- 5", 'i', 1, "0", "5"},
      {"", 'i', 1, "0", ""},
      {"\n 12.5e-1\n9", 'd', 0, "1.25", "9"},
      {"-0.25 (comment", 'd', 0, "-0.25", "(comment"},
      {"nan 1", 'd', 1, "0", "1"},
      {"-inf 1", 'd', 1, "0", "1"},
      {"1e999 1", 'd', 1, "0", "1"},
      {"x1", 'd', 1, "0", "x1"},
      {"   ", 'd', 1, "0", ""},
      {"5", 'x', 1, "0", "5"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    OpenText in(dir.write("numbers.txt", c.content));
    // Failing rows expect "0" because the target must keep this start value.
    int i = 0;
    double d = 0.0;
    testing::internal::CaptureStdout();
    const int status = scan_number(in.f, c.type == 'd' ? static_cast<void*>(&d) : &i, c.type);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.content;
    EXPECT_EQ(status, c.status) << c.content;
    char buf[64];
    if (c.type == 'd')
      std::snprintf(buf, sizeof buf, "%.17g", d);
    else
      std::snprintf(buf, sizeof buf, "%d", i);
    EXPECT_EQ(std::string(buf), c.value) << c.content;
    // At the end of the stream fscanf stores no word, so an empty string stands for nothing left.
    char next[64] = "";
    if (std::fscanf(in.f.ptr, "%63s", next) != 1)
      next[0] = '\0';
    EXPECT_EQ(std::string(next), c.next) << c.content;
  }
}
