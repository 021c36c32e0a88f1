/*
 * Checks the reader of the initial carbon and nitrogen blocks by feeding it small init files made
 * from one valid list of lines. The tests edit, cut or shorten that list, run the reader on the
 * joined text and compare its status, its exact messages and the records it filled. Nitrogen pools
 * without a line of their own are expected to come from the carbon values and C:N ratios.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "block_reader_support.h"
#include "init.h"
#include "test_support.h"

using block_test::join;
using block_test::read_block;
using pindor_test::TempDir;

namespace {

// The C_STATE and N_STATE blocks, one entry per line; distinct values so
// that a value stored in the wrong pool shows.
std::vector<std::string> base_blocks() {
  // Order matters, because the reader takes the lines by position and the words after each number
  // are only labels. The error tests index this list: entry 0 is C_STATE, entry 11 soil4c and
  // entry 12 N_STATE.
  return {"C_STATE",      "0.21  max leaf C", "2.1   max stem C", "1.0   cwd C",   "0.051 litr1c",
          "0.25  litr2c", "0.11  litr3c",     "0.19  litr4c",     "0.12  soil1c",  "0.24  soil2c",
          "2.5   soil3c", "6.5   soil4c",     "N_STATE",          "0.0013 litr1n", "0.0052 sminn"};
}

// Sets just the two ratios the expected nitrogen values depend on: dead wood for the woody debris,
// leaf litter for litter pools 2 to 4. The soil pools use fixed ratios instead.
epconst ratios(double deadwood_cn, double leaflitr_cn) {
  epconst e;
  e.deadwood_cn = deadwood_cn;
  e.leaflitr_cn = leaflitr_cn;
  return e;
}

// Keeps the records beside the outcome, so a test can look at the stored values as well as the
// status and messages.
struct Result {
  block_test::Outcome o;
  cstate cs;
  nstate ns;
  cinit ci;
};

// The reader fills the records of r through references captured by the lambda, so they hold its
// results once read_block returns. The temporary init file is written anew on every call, which
// lets a test reuse one directory.
Result run(const TempDir& dir, const std::string& text, const epconst& epc) {
  Result r;
  r.o = read_block(dir, text, [&](run_context& ctx, const file& f) {
    return cnstate_init(ctx.messages, f, epc, r.cs, r.ci, r.ns);
  });
  return r;
}

// First of the two lines expected when a value cannot be read; the second says which quantity was
// being read. The file name appears as @init because read_block replaces the temporary path.
const char* const kDouble = "Error reading double value from @init... exiting\n";
const char* const kString = "Error reading string value from @init... exiting\n";

}  // namespace

TEST(CnstateInit, ReadsTheCarbonPoolsAndDerivesTheirNitrogen) {
  TempDir dir;
  const Result r = run(dir, join(base_blocks()), ratios(500.0, 95.0));
  ASSERT_EQ(r.o.status, 0) << r.o.output;
  EXPECT_EQ(r.o.output, "");
  EXPECT_EQ(r.ci.max_leafc, 0.21);
  EXPECT_EQ(r.ci.max_stemc, 2.1);
  EXPECT_EQ(r.cs.cwdc, 1.0);
  EXPECT_EQ(r.cs.litr1c, 0.051);
  EXPECT_EQ(r.cs.litr2c, 0.25);
  EXPECT_EQ(r.cs.litr3c, 0.11);
  EXPECT_EQ(r.cs.litr4c, 0.19);
  EXPECT_EQ(r.cs.soil1c, 0.12);
  EXPECT_EQ(r.cs.soil2c, 0.24);
  EXPECT_EQ(r.cs.soil3c, 2.5);
  EXPECT_EQ(r.cs.soil4c, 6.5);
  // Dead wood C:N 500 and 1.0 kgC of debris: 0.002 kgN.
  EXPECT_EQ(r.ns.cwdn, 0.002);
  EXPECT_EQ(r.ns.litr1n, 0.0013);
  EXPECT_EQ(r.ns.litr2n, 0.25 / 95.0);
  EXPECT_EQ(r.ns.litr3n, 0.11 / 95.0);
  EXPECT_EQ(r.ns.litr4n, 0.19 / 95.0);
  // soil1c 0.12 at C:N 12 is 0.01 kgN, by the product with 1/12 as written.
  EXPECT_NEAR(r.ns.soil1n, 0.01, 1e-17);
  // Exact equality pins the multiplication by the rounded 1/12; dividing by 12 could differ in the
  // last bit, which the tolerance above would let through.
  EXPECT_EQ(r.ns.soil1n, 0.12 * 0.08333333333333333);
  EXPECT_EQ(r.ns.soil2n, 0.24 * 0.08333333333333333);
  EXPECT_EQ(r.ns.soil3n, 2.5 * 0.1);
  EXPECT_EQ(r.ns.soil4n, 6.5 * 0.1);
  EXPECT_EQ(r.ns.sminn, 0.0052);
  // Pools that no line names stay at zero.
  EXPECT_EQ(r.cs.leafc, 0.0);
  EXPECT_EQ(r.cs.cpool, 0.0);
  EXPECT_EQ(r.cs.deadstemc, 0.0);
  EXPECT_EQ(r.ns.leafn, 0.0);
  EXPECT_EQ(r.ns.npool, 0.0);
  EXPECT_EQ(r.ns.retransn, 0.0);
}

TEST(CnstateInit, EachUnreadableLineFailsWithItsMessage) {
  struct Row {
    // Serves both as the count of lines to keep, line - 1, and as the index of the line to spoil.
    int line;  // 1-based in base_blocks(): C_STATE is 1 to 12, N_STATE 13 to 15
    std::string message;
  } rows[] = {
      {1, std::string(kString) + "Error reading keyword, cstate_init()\n"},
      {2, std::string(kDouble) + "Error reading first-year maximum leaf carbon, cstate_init()\n"},
      {3, std::string(kDouble) + "Error reading first-year maximum stem carbon, cstate_init()\n"},
      {4, std::string(kDouble) + "Error reading coarse woody debris carbon, cstate_init()\n"},
      {5, std::string(kDouble) + "Error reading litter carbon in labile pool, cstate_init()\n"},
      {6, std::string(kDouble) +
              "Error reading litter carbon in unshielded cellulose pool, cstate_int()\n"},
      {7, std::string(kDouble) +
              "Error reading litter carbon in shielded cellulose pool, cstate_int()\n"},
      {8, std::string(kDouble) + "Error reading litter carbon in lignin pool, cstate_init()\n"},
      {9, std::string(kDouble) + "Error reading fast microbial recycling carbon, cstate_init()\n"},
      {10,
       std::string(kDouble) + "Error reading medium microbial recycling carbon, cstate_init()\n"},
      {11, std::string(kDouble) + "Error reading slow microbial recycling carbon, cstate_init()\n"},
      {12, std::string(kDouble) + "Error reading recalcitrant SOM carbon, cstate_init()\n"},
      {13, std::string(kString) + "Error reading keyword, nstate_init()\n"},
      {14, std::string(kDouble) + "Error reading litter nitrogen in labile pool, cnstate_init()\n"},
      {15, std::string(kDouble) + "Error reading soil mineral nitrogen, nstate_init()\n"},
  };
  TempDir dir;
  for (const Row& row : rows) {
    // The block cut just before the line: the file ends there.
    std::vector<std::string> lines = base_blocks();
    // Row 1 leaves an empty file, and row 13 keeps the whole C_STATE block, so the failure falls
    // on the N_STATE keyword.
    lines.resize(row.line - 1);
    const Result cut = run(dir, join(lines), ratios(500.0, 95.0));
    EXPECT_EQ(cut.o.status, 1) << row.line;
    EXPECT_EQ(cut.o.output, row.message) << row.line;
    // A value that is not a finite number in place of the line's value.
    if (row.line == 1 || row.line == 13)
      continue;
    // These cover text that parses to a non-finite value, a number too large for a double, bytes
    // outside ASCII and a plain word. Each must give the same messages as a missing line.
    for (const char* bad : {"nan", "-inf", "1e999", "\x80\x81 bytes", "one"}) {
      lines = base_blocks();
      lines[row.line - 1] = bad;
      const Result garbled = run(dir, join(lines), ratios(500.0, 95.0));
      EXPECT_EQ(garbled.o.status, 1) << row.line << " " << bad;
      EXPECT_EQ(garbled.o.output, row.message) << row.line << " " << bad;
    }
  }
}

TEST(CnstateInit, KeywordMismatchesNameTheInitFile) {
  TempDir dir;
  std::vector<std::string> lines = base_blocks();
  // Differs only in case, so the keyword comparison must be case-sensitive. A wrong keyword prints
  // a single line, unlike an unreadable one, which prints two.
  lines[0] = "c_state";
  EXPECT_EQ(run(dir, join(lines), ratios(500.0, 95.0)).o.output,
            "Expecting keyword --> C_STATE in @init\n");
  lines = base_blocks();
  lines[12] = "NSTATE";
  EXPECT_EQ(run(dir, join(lines), ratios(500.0, 95.0)).o.output,
            "Expecting keyword --> N_STATE in @init\n");
}

// With one carbon value missing the N_STATE keyword is read as soil4c.
TEST(CnstateInit, ElevenCarbonValuesReadTheNextKeywordAsAValue) {
  TempDir dir;
  std::vector<std::string> lines = base_blocks();
  // Removes the soil4c line, so N_STATE moves up into its place and fails to parse as a double.
  // The error therefore names the carbon pool, not the keyword.
  lines.erase(lines.begin() + 11);
  const Result r = run(dir, join(lines), ratios(500.0, 95.0));
  EXPECT_EQ(r.o.status, 1);
  EXPECT_EQ(r.o.output,
            std::string(kDouble) + "Error reading recalcitrant SOM carbon, cstate_init()\n");
}
