/*
 * Takes the batch status table through formatting one run as a CSV line, reading a table back, and
 * writing one under a lock. The reader keeps what it finds in table.last, keyed by run name, and
 * adds a warning for a line it passes over. The writer fills the same structures when it resumes
 * an existing table, so one table and one warnings vector are handed to all its opens.
 */
#include "status_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace {

using pindor_batch::read_status;
using pindor_batch::run_status;
using pindor_batch::status_line;
using pindor_batch::status_lines;
using pindor_batch::status_writer;

const std::string kHeader = std::string(pindor_batch::kStatusHeader) + "\n";

TEST(StatusLine, WritesEveryColumn) {
  // The fifth value is written with three decimals, so 0.0714 becomes 0.071. With the sixth value
  // false, the last two columns stay empty instead of showing 0.
  run_status normal{"r1", true, 0, "Year:   2024", 0.0714, false, 0, 0.0};
  EXPECT_EQ(status_line(normal), "r1,ok,0,\"Year:   2024\",0.071,,");
  run_status spinup{"s.1", true, 0, "SPINUP: number of years = 1188", 0.76, true, 1188, 4.25e-05};
  EXPECT_EQ(status_line(spinup), "s.1,ok,0,\"SPINUP: number of years = 1188\",0.760,1188,4.25e-05");
  run_status failed{"r-2", false, 1, "Error: \"a\", b", 0.001, false, 0, 0.0};
  EXPECT_EQ(status_line(failed), "r-2,failed,1,\"Error: \"\"a\"\", b\",0.001,,");
}

TEST(ReadStatus, KeepsTheLastLineOfEachRunAndPassesOverTheRest) {
  pindor_test::TempDir d;
  const std::string path = d.write("status.csv", kHeader +
                                                     "r1,failed,1,\"Error: x\",0.1,,\n"
                                                     "r2,ok,0,\"\",0.1,,\n"
                                                     "r3,maybe,0,\"\",0.1,,\n"
                                                     "r1,ok,0,\"done, at last\",0.2,,\n"
                                                     "r4,ok,0,\"\",0.");
  status_lines table;
  std::vector<std::string> warnings;
  std::uintmax_t whole = 0;
  ASSERT_EQ(read_status(path, table, warnings, &whole), "");
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          path + " line 4 is not a status line: passed over",
                          path + " line 6 does not end (the batch writing it was stopped): passed "
                                 "over"}));
  ASSERT_EQ(table.last.size(), 2U);
  EXPECT_TRUE(table.last["r1"].ok);
  EXPECT_EQ(table.last["r1"].line, "r1,ok,0,\"done, at last\",0.2,,");
  EXPECT_TRUE(table.last["r2"].ok);
  // whole is the length up to and including the last newline, the place where the torn line
  // begins.
  EXPECT_EQ(whole, pindor_test::read_file(path).rfind('\n') + 1);

  d.write("other.csv", "id,status\n");
  EXPECT_EQ(read_status(d.path() / "other.csv", table, warnings),
            (d.path() / "other.csv").string() +
                " is not a status table of pindor-batch (its first line is not \"" +
                kHeader.substr(0, kHeader.size() - 1) + "\")");
}

TEST(StatusWriter, IsTheOnlyWriterAndResumesAfterATornLine) {
  pindor_test::TempDir d;
  const std::string path = (d.path() / "status.csv").string();
  status_lines table;
  std::vector<std::string> warnings;
  {
    // The lock lasts as long as first does: second is refused even with resume true, while
    // resumed, after this block, can open the table.
    status_writer first;
    ASSERT_EQ(first.open(path, false, table, warnings), "");
    ASSERT_EQ(first.append("r1,ok,0,\"\",0.100,,"), "");
    status_writer second;
    EXPECT_EQ(second.open(path, true, table, warnings),
              "another pindor-batch is writing " + path + " (it holds the table's lock)");
  }
  status_writer again;
  EXPECT_EQ(again.open(path, false, table, warnings),
            path +
                " exists: --resume continues that batch; to start afresh, remove it or give "
                "another --out");

  d.write("status.csv", pindor_test::read_file(path) + "r2,ok,0,\"\",0.");
  status_writer resumed;
  ASSERT_EQ(resumed.open(path, true, table, warnings), "");
  EXPECT_EQ(warnings.size(), 1U);
  ASSERT_EQ(resumed.append("r2,ok,0,\"\",0.200,,"), "");
  EXPECT_EQ(pindor_test::read_file(path), kHeader + "r1,ok,0,\"\",0.100,,\nr2,ok,0,\"\",0.200,,\n");
  // Only r1 was read at the opening; append writes r2 to the file without entering it here.
  EXPECT_EQ(table.last.size(), 1U);
}

}  // namespace
