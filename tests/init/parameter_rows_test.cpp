// The rows of a block read in order into their fields, the first line that
// cannot be read stopping the block with its row's message, and the line of
// each value noted when the file carries a reading.
#include "src/init/parameter_rows.h"

#include <gtest/gtest.h>

#include <string>

#include "block_reader_support.h"
#include "test_support.h"

using block_test::read_block;
using pindor_test::OpenText;
using pindor_test::TempDir;

TEST(ReadRows, ReadsABlockInOrderAndStopsAtTheFirstFailure) {
  TempDir dir;
  climchange scc;
  row_target t;
  t.scc = &scc;
  const auto ok = read_block(dir, "1.5 tmax\n-2 tmin\n\n 1.25 prcp\n1 vpd\n0.5 swavgfd\nEND\n",
                             [&](run_context& ctx, const file& f) {
                               return pindor_init::read_rows(ctx.messages, f, t, "CLIM_CHANGE");
                             });
  EXPECT_EQ(ok.status, 0);
  EXPECT_EQ(ok.output, "");
  EXPECT_EQ(scc.s_tmax, 1.5);
  EXPECT_EQ(scc.s_tmin, -2.0);
  EXPECT_EQ(scc.s_prcp, 1.25);
  EXPECT_EQ(scc.s_swavgfd, 0.5);

  scc = {};
  const auto bad = read_block(dir, "1.5\n-2\nbad\n7.0\n", [&](run_context& ctx, const file& f) {
    return pindor_init::read_rows(ctx.messages, f, t, "CLIM_CHANGE");
  });
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.output,
            "Error reading double value from @init... exiting\n"
            "Error reading scalar for prcp, scc_init()\n");
  EXPECT_EQ(scc.s_vpd, 0.0);  // nothing read after the failing line
}

// The line of each value, blank lines and comments passed over, and the
// row a reader could not read.
TEST(ReadRows, NoteTheLineOfEachValue) {
  TempDir dir;
  control ctrl;
  row_target t;
  t.ctrl = &ctrl;
  row_reading rows;
  const auto read =
      read_block(dir, "3 metyears\n\n10 simyears\n  \n\n1990 start\n0\nx\n",
                 [&](run_context& ctx, const file& f) {
                   file noted = f;
                   noted.rows = &rows;
                   return pindor_init::read_rows(ctx.messages, noted, t, "TIME_DEFINE");
                 });
  EXPECT_EQ(read.status, 1);
  const auto line = [&](const char* name) {
    return rows.line[static_cast<std::size_t>(pindor_init::row_index(name))];
  };
  EXPECT_EQ(line("time.metyears"), 1);
  EXPECT_EQ(line("time.simyears"), 3);
  EXPECT_EQ(line("time.simstartyear"), 6);
  EXPECT_EQ(line("time.spinup"), 7);
  EXPECT_EQ(line("time.maxspinyears"), 8);
  EXPECT_EQ(rows.refused, pindor_init::row_index("time.maxspinyears"));
  EXPECT_EQ(ctrl.simstartyear, 1990);
}

TEST(OpenRowFile, ReadsTheNameThenOpens) {
  pindor_test::Captured cap;
  TempDir dir;
  const std::string target_path = dir.write("target.txt",
                                            "\xEF\xBB\xBF"
                                            "content\n");
  OpenText init(dir.write("init.txt", target_path + "  the target\n"));
  row_target t;
  const int row = pindor_init::row_index("epc.file");
  file target;
  ASSERT_EQ(pindor_init::open_row_file(cap.ctx, init.f, t, row, target, 'r'), 0);
  EXPECT_EQ(target.name, target_path);
  EXPECT_EQ(t.local.epc_file, target_path);
  EXPECT_EQ(std::fgetc(target.ptr), 'c');  // past the byte-order mark
  std::fclose(target.ptr);

  cap.sink.messages.clear();
  EXPECT_EQ(pindor_init::open_row_file(cap.ctx, init.f, t, row, target, 'r'), 1);  // no name left
  EXPECT_EQ(cap.sink.messages, "Error reading string value from " + init.f.name + "... exiting\n" +
                                   "Error reading filename from " + init.f.name + "... Exiting\n");
}
