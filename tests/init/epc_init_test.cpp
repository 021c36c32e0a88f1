/*
 * Tests epc_init, which follows the name in an EPC_FILE block to a second file and reads
 * vegetation constants from it, one per line. Most tests take the valid lines of base_epc, change
 * or cut some with edited, join them and pass the text to run_epc, which returns the status, the
 * messages and the filled epconst. The expected messages also fix the order of reading and
 * checking: a fault found before the fine root litter sum is printed shows no sum line, and one
 * found later shows it first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "block_reader_support.h"
#include "init.h"
#include "test_support.h"

using block_test::join;
using pindor_test::TempDir;

namespace {

// A valid epc file, one line per entry (line 1 is the keyword); every value
// is distinct so that a value stored in the wrong field shows.
std::vector<std::string> base_epc() {
  // The values also pass the reader's checks, so that an edit brings in just the fault it is meant
  // to. The fractions sum to 1 (0.39 + 0.44 + 0.17, 0.30 + 0.45 + 0.25, 0.75 + 0.25), leaf litter
  // C:N 93 is above leaf C:N 42, and deadwood C:N 550 is above livewood C:N 48. The words after a
  // number are labels that the reader skips. Adding or moving a line shifts the line numbers used
  // by the edits in every test below.
  return {"ECOPHYS",
          "1      woody",
          "1      evergreen",
          "1      C3",
          "1      phenology flag",
          "100    onday",
          "280    offday",
          "0.31   transfer_pdays",
          "0.32   litfall_pdays",
          "0.33   leaf turnover",
          "0.71   livewood turnover",
          "0.0073 whole-plant mortality",
          "0.0037 fire mortality",
          "1.4    froot C : leaf C",
          "2.2    stem C : leaf C",
          "0.16   livewood C : wood C",
          "0.29   croot C : stem C",
          "0.55   current growth",
          "42.0   leaf C:N",
          "93.0   leaf litter C:N",
          "58.0   froot C:N",
          "48.0   livewood C:N",
          "550.0  deadwood C:N",
          "0.39   leaf litter labile",
          "0.44   leaf litter cellulose",
          "0.17   leaf litter lignin",
          "0.30   froot litter labile",
          "0.45   froot litter cellulose",
          "0.25   froot litter lignin",
          "0.75   dead wood cellulose",
          "0.25   dead wood lignin",
          "0.045  int_coef",
          "0.55   ext_coef",
          "2.7    lai_ratio",
          "11.0   avg_proj_sla",
          "2.1    sla_ratio",
          "0.046  flnr",
          "0.0036 gl_smax",
          "1.1e-05 gl_c",
          "0.085  gl_bl",
          "-0.65  psi_close",
          "-2.4   psi_sat",
          "950.0  vpd_max",
          "3600.0 vpd_min"};
}

// Changes of the base file: a line (1-based) set to a new text, or, with
// nullptr, the file cut just before that line.
struct Edit {
  int line;
  const char* text;
};

// Edits are applied in the order given, each to the result of the one before. After a cut, no
// later edit may name a line at or beyond it, since that element is gone. For example {19, "0"}
// replaces lines[18], the leaf C:N, and {2, nullptr} leaves the keyword line alone.
std::vector<std::string> edited(std::initializer_list<Edit> edits) {
  std::vector<std::string> lines = base_epc();
  for (const Edit& e : edits) {
    if (e.text == nullptr)
      lines.resize(e.line - 1);
    else
      lines[e.line - 1] = e.text;
  }
  return lines;
}

// Counts the process's open files from the entries Linux lists under /proc/self/fd. Walking the
// directory itself uses a descriptor, but that happens in each call, so it cancels out when two
// counts are compared.
size_t open_descriptors() {
  size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) n++;
  return n;
}

// What one run of epc_init leaves behind. The status starts at -1, which no test expects, so a run
// that never set it cannot pass for success or for a refusal.
struct Result {
  int status = -1;
  std::string output;  // with the epc file's name as @epc and the init file's as @init
  epconst epc;
};

// Runs epc_init on an init file holding the EPC_FILE block that names an
// epc file with the given content (or on the given init file).
Result run_epc(const std::string& epc_text, const std::string& init_text = "") {
  TempDir dir;
  const std::string epc_path = dir.write("veg.epc", epc_text);
  // The result is declared outside the lambda so that epc_init fills r.epc in place and the
  // constants can still be checked after the init file is done with.
  Result r;
  // Counted before the run and compared after it, on refused files too, so an error path that
  // returns without closing the epc file fails whichever test took it.
  const size_t fds = open_descriptors();
  // An empty init_text selects the standard block, so an init file without any text cannot be
  // passed this way; a test that wants one without words passes blank lines instead.
  const block_test::Outcome o = block_test::read_block(
      dir, init_text.empty() ? "EPC_FILE\n" + epc_path + "  constants\n" : init_text,
      [&](run_context& ctx, const file& init) { return epc_init(ctx, init, r.epc); });
  EXPECT_EQ(open_descriptors(), fds) << "the epc file is left open";
  r.status = o.status;
  // The temporary path is replaced by a fixed mark so that the expected messages can be written as
  // constants.
  r.output = block_test::replace_all(o.output, epc_path, "@epc");
  return r;
}

// Factor by which epc_init multiplies the two mortality lines before storing them. 0.0073 becomes
// about 0.00002. It is written with full double precision because the results are compared for
// exact equality.
constexpr double kDay = 0.0027397260273972603;

const char* const kIntError = "Error reading int value from @epc ... exiting\n";
const char* const kDoubleError = "Error reading double value from @epc... exiting\n";
const char* const kFrootSum = "sum 1.0000000000\n";

}  // namespace

TEST(EpcInit, ReadsEveryLineIntoItsField) {
  const Result r = run_epc(join(base_epc()));
  // Stops here on failure, since the fields compared below would not all have been filled.
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, kFrootSum);
  const epconst& e = r.epc;
  EXPECT_EQ(e.woody, 1);
  EXPECT_EQ(e.evergreen, 1);
  EXPECT_EQ(e.c3_psn, 1);
  EXPECT_EQ(e.phenology_flag, 1);
  EXPECT_EQ(e.onday, 100);
  EXPECT_EQ(e.offday, 280);
  EXPECT_EQ(e.transfer_pdays, 0.31);
  EXPECT_EQ(e.litfall_pdays, 0.32);
  EXPECT_EQ(e.leaf_turnover, 0.33);
  // Fine root turnover has no line of its own in the file; it takes the value of the leaf turnover
  // line.
  EXPECT_EQ(e.froot_turnover, 0.33);
  EXPECT_EQ(e.livewood_turnover, 0.71);
  // The same multiplication as in the reader, so that both sides round alike and can be compared
  // exactly.
  EXPECT_EQ(e.daily_mortality_turnover, 0.0073 * kDay);
  EXPECT_EQ(e.daily_fire_turnover, 0.0037 * kDay);
  EXPECT_EQ(e.alloc_frootc_leafc, 1.4);
  EXPECT_EQ(e.alloc_newstemc_newleafc, 2.2);
  EXPECT_EQ(e.alloc_newlivewoodc_newwoodc, 0.16);
  EXPECT_EQ(e.alloc_crootc_stemc, 0.29);
  EXPECT_EQ(e.alloc_prop_curgrowth, 0.55);
  EXPECT_EQ(e.avg_proj_sla, 11.0);
  EXPECT_EQ(e.sla_ratio, 2.1);
  EXPECT_EQ(e.lai_ratio, 2.7);
  EXPECT_EQ(e.int_coef, 0.045);
  EXPECT_EQ(e.ext_coef, 0.55);
  EXPECT_EQ(e.flnr, 0.046);
  EXPECT_EQ(e.psi_close, -0.65);
  EXPECT_EQ(e.psi_sat, -2.4);
  EXPECT_EQ(e.vpd_max, 950.0);
  EXPECT_EQ(e.vpd_min, 3600.0);
  EXPECT_EQ(e.gl_smax, 0.0036);
  EXPECT_EQ(e.gl_c, 1.1e-05);
  EXPECT_EQ(e.gl_bl, 0.085);
  EXPECT_EQ(e.froot_cn, 58.0);
  EXPECT_EQ(e.leaf_cn, 42.0);
  EXPECT_EQ(e.livewood_cn, 48.0);
  EXPECT_EQ(e.deadwood_cn, 550.0);
  EXPECT_EQ(e.leaflitr_cn, 93.0);
  // Leaf litter: lignin:cellulose 0.386 is below 0.45, all cellulose unshielded.
  EXPECT_EQ(e.leaflitr_flab, 0.39);
  EXPECT_EQ(e.leaflitr_fucel, 0.44);
  EXPECT_EQ(e.leaflitr_fscel, 0.0);
  EXPECT_EQ(e.leaflitr_flig, 0.17);
  // Fine root litter: r = 0.25 / 0.45, shielded share (r - 0.45) * 3.2.
  const double f = (0.25 / 0.45 - 0.45) * 3.2;
  EXPECT_EQ(e.frootlitr_flab, 0.30);
  // In numbers, r is about 0.556 and f about 0.338, so of the 0.45 cellulose about 0.298 is
  // unshielded and 0.152 shielded. The two parts add up to the cellulose that was read.
  EXPECT_EQ(e.frootlitr_fucel, (1.0 - f) * 0.45);
  EXPECT_EQ(e.frootlitr_fscel, f * 0.45);
  EXPECT_EQ(e.frootlitr_flig, 0.25);
  // For dead wood the ratio 0.25 / 0.75 is about 0.333, again below 0.45, so nothing is shielded.
  EXPECT_EQ(e.deadwood_fucel, 0.75);
  EXPECT_EQ(e.deadwood_fscel, 0.0);
  EXPECT_EQ(e.deadwood_flig, 0.25);
}

// Every line that cannot be read names itself; nothing after it is read.
TEST(EpcInit, EachUnreadableLineFailsWithItsMessage) {
  struct Row {
    int line;
    const char* message;
  } rows[] = {
      {2, "Error reading woody/non-woody flag, epc_init()\n"},
      {3, "Error reading evergreen/deciduous flag, epc_init()\n"},
      {4, "Error reading C3/C4 flag, epc_init()\n"},
      {5, "Error reading phenology flag, epc_init()\n"},
      {6, "Error reading onday, epc_init()\n"},
      {7, "Error reading offday, epc_init()\n"},
      {8, "Error reading transfer_pdays, epc_init()\n"},
      {9, "Error reading litfall_pdays, epc_init()\n"},
      {10, "Error reading leaf turnover, epc_init()\n"},
      {11, "Error reading livewood turnover, epc_init()\n"},
      {12, "Error reading whole-plant mortality, epc_init()\n"},
      {13, "Error reading fire mortality, epc_init()\n"},
      {14, "Error reading froot C:leaf C, epc_init()\n"},
      {15, "Error reading new stemC:new leaf C, epc_init()\n"},
      {16, "Error reading new livewood C:new wood C, epc_init()\n"},
      {17, "Error reading croot C:stem C, epc_init()\n"},
      {18, "Error reading new growth:storage growth, epc_init()\n"},
      {19, "Error reading average leaf C:N, epc_init()\n"},
      {20, "Error reading leaf litter C:N, epc_init()\n"},
      {21, "Error reading initial fine root C:N, epc_init()\n"},
      {22, "Error reading initial livewood C:N, epc_init()\n"},
      {23, "Error reading initial deadwood C:N, epc_init()\n"},
      {24, "Error reading leaf litter labile proportion, epc_init()\n"},
      {25, "Error reading leaf litter cellulose proportion, epc_init()\n"},
      {26, "Error reading leaf litter lignin proportion, epc_init()\n"},
      {27, "Error reading froot litter labile proportion, epc_init()\n"},
      {28, "Error reading froot litter cellulose proportion, epc_init()\n"},
      {29, "Error reading froot litter lignin proportion, epc_init()\n"},
      {30, "Error reading dead wood % cellulose, epc_init()\n"},
      {31, "Error reading dead wood % lignin, epc_init()\n"},
      {32, "Error reading canopy water int coef, epc_init()\n"},
      {33, "Error reading canopy light ext coef, epc_init()\n"},
      {34, "Error reading all to projected LA ratio, epc_init()\n"},
      {35, "Error reading canopy average projected specific leaf area, epc_init()\n"},
      {36, "Error reading shaded to sunlit SLA ratio, epc_init()\n"},
      {37, "Error reading Rubisco N fraction, epc_init()\n"},
      {38, "Error reading gl_smax, epc_init()\n"},
      {39, "Error reading gl_c, epc_init()\n"},
      {40, "Error reading gl_bl, epc_init()\n"},
      {41, "Error reading psi_close, epc_init()\n"},
      {42, "Error reading psi_sat, epc_init()\n"},
      {43, "Error reading vpd_max, epc_init()\n"},
      {44, "Error reading vpd_min, epc_init()\n"},
  };
  for (const Row& row : rows) {
    const std::string scan_error = row.line <= 7 ? kIntError : kDoubleError;
    const std::string before = row.line > 29 ? kFrootSum : "";
    // Garbage in place of the value, and the file ending before the line.
    for (const char* text : {"x7 not a number", static_cast<const char*>(nullptr)}) {
      const Result r = run_epc(join(edited({{row.line, text}})));
      EXPECT_EQ(r.status, 1) << row.line;
      EXPECT_EQ(r.output, before + scan_error + row.message) << row.line;
    }
  }
}

TEST(EpcInit, RefusesValuesThatAreNotFiniteNumbers) {
  for (const char* text : {"nan", "inf", "-inf", "1e999", "\x01\xff\xfe", "0x"}) {
    const Result r = run_epc(join(edited({{19, text}})));
    EXPECT_EQ(r.status, 1) << text;
    EXPECT_EQ(r.output, std::string(kDoubleError) + "Error reading average leaf C:N, epc_init()\n")
        << text;
  }
  // 99999999999 does not fit in a 32-bit int, whose largest value is 2147483647. It must be
  // refused as unreadable and not stored cut down to some other number.
  const Result big = run_epc(join(edited({{2, "99999999999"}})));
  EXPECT_EQ(big.output,
            std::string(kIntError) + "Error reading woody/non-woody flag, epc_init()\n");
}

TEST(EpcInit, KeywordsAndTheEpcFileItself) {
  // Failures come from the init file when init is set and from the epc file otherwise. A missing
  // name is reported at three levels, the string read, the name read and epc_init, while a name
  // that cannot be opened gives the message of the open and then that of epc_init.
  struct Case {
    std::string init;  // empty: a correct EPC_FILE block naming the epc file
    std::string epc;
    std::string output;
  } cases[] = {
      {"EPC_FILES\nveg.epc\n", join(base_epc()), "Expecting keyword --> EPC_FILE in file @init\n"},
      {"\n\n", join(base_epc()),
       "Error reading string value from @init... exiting\nError reading keyword for control "
       "data\n"},
      {"EPC_FILE\n", join(base_epc()),
       "Error reading string value from @init... exiting\nError reading filename from @init... "
       "Exiting\nError opening epconst file, epc_init()\n"},
      {"EPC_FILE\n/no/such/dir/veg.epc\n", join(base_epc()),
       "Can't open /no/such/dir/veg.epc for binary read ... Exiting\n"
       "Error opening epconst file, epc_init()\n"},
      {"", join(edited({{1, "ecophys"}})), "Expecting keyword --> ECOPHYS in @epc\n"},
      {"", "",
       "Error reading string value from @epc... exiting\nError reading keyword, epc_init()\n"},
  };
  for (const Case& c : cases) {
    // The epc text is written to disk in each case, but the rows with their own init text do not
    // lead to it: the reader has to fail before it gets that far.
    const Result r = run_epc(c.epc, c.init);
    EXPECT_EQ(r.status, 1) << c.init;
    EXPECT_EQ(r.output, c.output) << c.init;
  }
}

TEST(EpcInit, DeciduousVegetationTurnsOverItsLeavesEveryYear) {
  const Result deciduous = run_epc(join(edited({{3, "0"}, {10, "0.3"}})));
  ASSERT_EQ(deciduous.status, 0);
  EXPECT_EQ(deciduous.epc.leaf_turnover, 1.0);
  EXPECT_EQ(deciduous.epc.froot_turnover, 1.0);
  const Result evergreen = run_epc(join(edited({{3, "1"}, {10, "0.3"}})));
  ASSERT_EQ(evergreen.status, 0);
  EXPECT_EQ(evergreen.epc.leaf_turnover, 0.3);
  EXPECT_EQ(evergreen.epc.froot_turnover, 0.3);
}

TEST(EpcInit, ChecksCarbonNitrogenRatios) {
  const std::string leaf =
      "Error: leaf litter C:N must be >= leaf C:N\n"
      "change the values in ECOPHYS block of initialization file\n";
  const std::string wood =
      "Error: deadwood C:N must be >= livewood C:N\n"
      "change the values in ECOPHYS block of initialization file\n";
  // The refused rows show no sum line, so both relations are checked before the litter fractions
  // are read. Only the order of the two ratios matters here: 41 below 42 fails, while 500 against
  // 500 passes.
  struct Case {
    std::vector<std::string> epc;
    int status;
    std::string output;
  } cases[] = {
      {edited({{19, "42.0"}, {20, "42.0"}}), 0, kFrootSum},  // equal passes
      {edited({{19, "42.0"}, {20, "41.0"}}), 1, leaf},
      {edited({{22, "50"}, {23, "500"}}), 0, kFrootSum},
      {edited({{22, "500"}, {23, "500"}}), 0, kFrootSum},
      {edited({{22, "500"}, {23, "50"}}), 1, wood},
  };
  for (const Case& c : cases) {
    const Result r = run_epc(join(c.epc));
    EXPECT_EQ(r.status, c.status) << c.output;
    EXPECT_EQ(r.output, c.output);
  }
}

// A C:N ratio or specific leaf area at or below 0 and a fraction outside 0
// to 1 are refused as soon as their lines are read; the bounds themselves
// pass.
TEST(EpcInit, RefusesConstantsNoVegetationCanHave) {
  const std::string advice = "change the values in ECOPHYS block of initialization file\n";
  struct Case {
    std::vector<std::string> epc;
    int status;
    std::string output;
  } cases[] = {
      {edited({{8, "0.0"}, {9, "1.0"}}), 0, kFrootSum},
      {edited({{8, "-0.1"}}), 1,
       "Error: transfer_pdays must be from 0.0 to 1.0, not -0.1, epc_init()\n" + advice},
      {edited({{9, "1.2"}}), 1,
       "Error: litfall_pdays must be from 0.0 to 1.0, not 1.2, epc_init()\n" + advice},
      {edited({{16, "1.5"}}), 1,
       "Error: new livewood C:new wood C must be from 0.0 to 1.0, not 1.5, epc_init()\n" + advice},
      {edited({{18, "-0.5"}}), 1,
       "Error: new growth:storage growth must be from 0.0 to 1.0, not -0.5, epc_init()\n" + advice},
      {edited({{19, "0"}}), 1,
       "Error: average leaf C:N must be greater than 0.0, not 0, epc_init()\n" + advice},
      // Leaf litter below a negative leaf C:N is refused by the relation first.
      {edited({{19, "-5"}, {20, "-6"}}), 1,
       "Error: leaf litter C:N must be >= leaf C:N\n" + advice},
      {edited({{21, "0"}}), 1,
       "Error: fine root C:N must be greater than 0.0, not 0, epc_init()\n" + advice},
      {edited({{22, "-48"}, {23, "-10"}}), 1,
       "Error: livewood C:N must be greater than 0.0, not -48, epc_init()\n" + advice},
      {edited({{35, "-30"}}), 1,
       std::string(kFrootSum) +
           "Error: canopy average projected specific leaf area must be greater than 0.0, "
           "not -30, epc_init()\n" +
           advice},
      {edited({{37, "1.5"}}), 1,
       std::string(kFrootSum) +
           "Error: Rubisco N fraction must be from 0.0 to 1.0, not 1.5, epc_init()\n" + advice},
      {edited({{37, "1"}, {16, "0"}, {18, "1"}}), 0, kFrootSum},
  };
  for (const Case& c : cases) {
    const Result r = run_epc(join(c.epc));
    EXPECT_EQ(r.status, c.status) << c.output;
    EXPECT_EQ(r.output, c.output);
  }
  // A refusal ends the reading: the line of the fire mortality after the
  // periods is not read.
  const Result stopped = run_epc(join(edited({{9, "2"}, {13, "x"}})));
  EXPECT_EQ(stopped.output,
            "Error: litfall_pdays must be from 0.0 to 1.0, not 2, epc_init()\n" + advice);
}

TEST(EpcInit, ChecksLitterFractionSums) {
  const std::string leaf_error =
      "Error:\nleaf litter proportions of labile, cellulose, and lignin\n"
      "must sum to 1.0. Check initialization file and try again.\n";
  // Only the fixed end of the message. The line before it carries the fractions and their sum, so
  // each row spells that out with its own numbers.
  const std::string froot_tail =
      "froot litter proportions of labile, cellulose, and lignin\n"
      "must sum to 1.0. Check initialization file and try again.\n";
  const std::string wood_error =
      "Error:\ndeadwood proportions of cellulose and lignin must sum\n"
      "to 1.0. Check initialization file and try again.\n";
  // The other sums are plain misses: 0.391 + 0.44 + 0.17 is 1.001, 0.39 + 0.44 + 0.07 is 0.9, and
  // 0.7 + 0.25 is 0.95. A leaf litter fault ends the run before the fine root sum is printed. That
  // sum has ten decimals, so a total just under 1 still shows as 1.0000000000 in the row that is
  // refused.
  struct Case {
    const char* what;
    std::vector<std::string> epc;
    int status;
    std::string output;
  } cases[] = {
      // (0.82 + 0.1) + 0.08 is 0.9999999999999999: within 1e-10 for leaf
      // litter, not exactly 1 for fine root litter.
      {"0.08/0.1/0.82 leaf", edited({{24, "0.08"}, {25, "0.1"}, {26, "0.82"}}), 0, kFrootSum},
      {"0.08/0.1/0.82 froot", edited({{27, "0.08"}, {28, "0.1"}, {29, "0.82"}}), 1,
       "sum 1.0000000000\nError in fractions: 0.08 0.10 0.82 1.000\n" + froot_tail},
      {"leaf sum 1.001", edited({{24, "0.391"}}), 1, leaf_error},
      {"leaf sum 0.9", edited({{26, "0.07"}}), 1, leaf_error},
      {"froot sum 0.9", edited({{29, "0.15"}}), 1,
       "sum 0.9000000000\nError in fractions: 0.30 0.45 0.15 0.900\n" + froot_tail},
      {"dead wood 0.7/0.25", edited({{30, "0.7"}}), 1, kFrootSum + wood_error},
      {"dead wood 0.7/0.3", edited({{30, "0.7"}, {31, "0.3"}}), 0, kFrootSum},
  };
  for (const Case& c : cases) {
    const Result r = run_epc(join(c.epc));
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_EQ(r.output, c.output) << c.what;
  }
  // The leaf litter fractions 0.08 / 0.1 / 0.82 are kept as read.
  const Result leaf = run_epc(join(cases[0].epc));
  EXPECT_EQ(leaf.epc.leaflitr_flab, 0.08);
  EXPECT_EQ(leaf.epc.leaflitr_flig, 0.82);
}

TEST(EpcInit, SplitsCelluloseByTheLigninRatio) {
  // The ratio r is lignin divided by cellulose. Below 0.45 nothing is shielded; from there the
  // share rises as (r - 0.45) * 3.2 up to r = 0.7, where it is 0.25 * 3.2 = 0.8, and it stays at
  // 0.8 beyond. At r = 0.7 with cellulose 0.5 that leaves 0.1 unshielded and 0.4 shielded. Without
  // cellulose both parts must be 0, not the nan that a division by zero could bring in.
  struct Case {
    const char* labile;
    const char* cellulose;
    const char* lignin;
    double unshielded;
    double shielded;
  } cases[] = {
      // r = 0.5: f = (0.5 - 0.45) * 3.2 = 0.16, shielded 0.16 * 0.5.
      {"0.25", "0.5", "0.25", (1.0 - (0.5 - 0.45) * 3.2) * 0.5, ((0.5 - 0.45) * 3.2) * 0.5},
      {"0.39", "0.44", "0.17", 0.44, 0.0},            // r below 0.45
      {"0.15", "0.5", "0.35", 0.2 * 0.5, 0.8 * 0.5},  // r = 0.7 exactly
      {"0.0", "0.5", "0.5", 0.2 * 0.5, 0.8 * 0.5},    // r above 0.7
      {"0.5", "0.0", "0.5", 0.0, 0.0},                // no cellulose, r infinite
      {"1.0", "0.0", "0.0", 0.0, 0.0},                // no cellulose nor lignin
  };
  for (const Case& c : cases) {
    const Result r = run_epc(join(edited({{24, c.labile}, {25, c.cellulose}, {26, c.lignin}})));
    ASSERT_EQ(r.status, 0) << c.cellulose << " " << c.lignin << r.output;
    EXPECT_EQ(r.epc.leaflitr_fucel, c.unshielded) << c.cellulose << " " << c.lignin;
    EXPECT_EQ(r.epc.leaflitr_fscel, c.shielded) << c.cellulose << " " << c.lignin;
  }
  // Checks the first row again against plain decimals, independently of the formula written in the
  // table: 0.16 * 0.5 is 0.08 and 0.5 - 0.08 is 0.42. The small tolerance allows for rounding in
  // the last digits.
  const Result half = run_epc(join(edited({{24, "0.25"}, {25, "0.5"}, {26, "0.25"}})));
  EXPECT_NEAR(half.epc.leaflitr_fscel, 0.08, 1e-15);
  EXPECT_NEAR(half.epc.leaflitr_fucel, 0.42, 1e-15);
  // The same split serves dead wood.
  const Result wood = run_epc(join(edited({{30, "0.0"}, {31, "1.0"}})));
  ASSERT_EQ(wood.status, 0);
  EXPECT_EQ(wood.epc.deadwood_fucel, 0.0);
  EXPECT_EQ(wood.epc.deadwood_fscel, 0.0);
  EXPECT_EQ(wood.epc.deadwood_flig, 1.0);
}

TEST(EpcInit, RefusesFixedPhenologyDaysThatRunBackwards) {
  // With flag 0 an offday before the onday is refused, and equal days pass, -1 and -1 included.
  // The check comes before the litter fractions, as the missing sum line shows. The message names
  // offday first, the reverse of the order in the file.
  struct Case {
    const char* flag;
    const char* onday;
    const char* offday;
    int status;
    std::string output;
  } cases[] = {
      {"0", "280", "100", 1,
       "Error: with phenology flag 0, offday (100) must not be earlier than onday (280)\n"
       "change the values in ECOPHYS block of initialization file\n"},
      {"0", "100", "-1", 1,
       "Error: with phenology flag 0, offday (-1) must not be earlier than onday (100)\n"
       "change the values in ECOPHYS block of initialization file\n"},
      {"0", "-1", "-1", 0, kFrootSum},
      {"0", "150", "150", 0, kFrootSum},
      {"0", "100", "280", 0, kFrootSum},
      {"1", "280", "100", 0, kFrootSum},  // modelled phenology ignores the days
  };
  for (const Case& c : cases) {
    const Result r = run_epc(join(edited({{5, c.flag}, {6, c.onday}, {7, c.offday}})));
    EXPECT_EQ(r.status, c.status) << c.onday << " " << c.offday;
    EXPECT_EQ(r.output, c.output) << c.onday << " " << c.offday;
  }
}

// The bundled parameter sets of the examples read as they are.
TEST(EpcInit, ReadsTheBundledVegetationTypes) {
  struct Case {
    const char* name;
    int woody;
    int evergreen;
    // Expected for fine roots as well as leaves. For dbf.epc it follows from the evergreen flag 0,
    // whatever the file gives as turnover.
    double leaf_turnover;
  } cases[] = {
      {"enf.epc", 1, 1, 0.5},
      {"dbf.epc", 1, 0, 1.0},
      {"c3grass.epc", 0, 1, 1.0},
  };
  for (const Case& c : cases) {
    const std::string path = std::string(PINDOR_EXAMPLES) + "/epc/" + c.name;
    // The empty first argument still creates a temporary epc file, but the init text names the
    // bundled one, so that is the file read.
    const Result r = run_epc("", "EPC_FILE\n" + path + "\n");
    EXPECT_EQ(r.status, 0) << c.name << r.output;
    EXPECT_EQ(r.output, kFrootSum) << c.name;
    EXPECT_EQ(r.epc.woody, c.woody) << c.name;
    EXPECT_EQ(r.epc.evergreen, c.evergreen) << c.name;
    EXPECT_EQ(r.epc.leaf_turnover, c.leaf_turnover) << c.name;
    EXPECT_EQ(r.epc.froot_turnover, c.leaf_turnover) << c.name;
    EXPECT_GT(r.epc.vpd_min, r.epc.vpd_max) << c.name;  // the last line was read
  }
}
