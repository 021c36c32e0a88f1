#include <gtest/gtest.h>

#include <string>

#include "block_reader_support.h"
#include "pindor_routines.h"
#include "test_support.h"

using block_test::read_block;
using pindor_test::TempDir;

TEST(EndInit, AcceptsOnlyTheClosingKeyword) {
  const std::string five =
      "Error reading keyword for end of initialization file\n"
      "Expecting keyword --> END_INIT in file @init\n"
      "This indicates that you have the wrong number of lines\n"
      "of information in your initialization file.\n"
      "Refer to documentation to determine proper format.\n";
  struct Case {
    const char* init;
    int status;
    std::string output;
  } cases[] = {
      {"END_INIT\n", 0, ""},
      {"\n\nEND_INIT", 0, ""},
      {"END_INIT  anything after it\nnot read\n", 0, ""},
      {"620   an extra code line\nEND_INIT\n", 1, five},
      {"end_init\n", 1, five},
      {"END_INITS\n", 1, five},
      {"", 1, "Error reading string value from @init... exiting\n" + five},
  };
  TempDir dir;
  for (const Case& c : cases) {
    const auto o = read_block(dir, c.init, [](const file& f) { return end_init(f); });
    EXPECT_EQ(o.status, c.status) << c.init;
    EXPECT_EQ(o.output, c.output) << c.init;
  }
}
