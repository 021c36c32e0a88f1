/*
 * Checks that end_init accepts the closing keyword and nothing else, then chains the readers of
 * the last init blocks over the bundled examples. Each reader leaves the file where the next one
 * starts, so reaching END_INIT with status 0 shows that every block took exactly its own lines.
 */
#include <gtest/gtest.h>

#include <string>

#include "block_reader_support.h"
#include "init.h"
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
  // Leading blank lines and text after the keyword are allowed, and a final newline is not needed.
  // The word must match whole and in case. An empty file adds the read error before the same five
  // lines.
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
    const auto o = read_block(
        dir, c.init, [](run_context& ctx, const file& f) { return end_init(ctx.messages, f); });
    EXPECT_EQ(o.status, c.status) << c.init;
    EXPECT_EQ(o.output, c.output) << c.init;
  }
}

// The bundled example init files, from their EPC_FILE block to END_INIT,
// read through with every reader of those blocks (the epc file found in the
// examples, the outputs sent to a temporary directory).
TEST(EndInit, TheBundledExamplesReadThroughToTheEnd) {
  for (const char* name : {"enf_oakridge.ini", "dbf_oakridge.ini", "c3grass_hamilton.ini"}) {
    const std::string whole = pindor_test::read_file(std::string(PINDOR_EXAMPLES) + "/" + name);
    // The newline in the pattern ties the keyword to the start of a line; start + 1 then drops
    // that newline.
    const size_t start = whole.find("\nEPC_FILE");
    ASSERT_NE(start, std::string::npos) << name;
    TempDir dir;
    std::string tail = whole.substr(start + 1);
    tail = block_test::replace_all(tail, "\nepc/", "\n" + std::string(PINDOR_EXAMPLES) + "/epc/");
    tail = block_test::replace_all(tail, "\noutputs/", "\n" + dir.path().string() + "/");
    siteconst sitec;
    // No reader in this chain fills sitec, so wstate_init gets its site values from here.
    sitec.vwc_sat = 0.45;
    sitec.soil_depth = 1.0;
    simin in;
    outputctrl output;
    const auto o = read_block(dir, tail, [&](run_context& ctx, const file& f) {
      // The first nonzero status ends the chain, and the calls must keep the order of the blocks
      // in the file. cnstate_init also needs the in.epc filled by epc_init.
      return epc_init(ctx, f, in.epc) || wstate_init(ctx.messages, f, sitec, in.ws) ||
             cnstate_init(ctx.messages, f, in.epc, in.cs, in.cinit, in.ns) ||
             output_init(ctx, f, output) || end_init(ctx.messages, f);
    });
    block_test::close_outputs(output);
    EXPECT_EQ(o.status, 0) << name << o.output;
    EXPECT_EQ(o.output, "sum 1.0000000000\n") << name;
    EXPECT_GT(output.ndayout, 0) << name;
    EXPECT_GT(in.ws.soilwater, 0.0) << name;
  }
}
