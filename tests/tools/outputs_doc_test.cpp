#include "outputs_doc.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "pindor_output_table.h"
#include "test_support.h"

namespace {

int run_tool(const std::string& args, const std::string& out) {
  return pindor_test::run_to_file(PINDOR_OUTPUTS_DOC, args, out);
}

}  // namespace

TEST(OutputsDoc, CommittedCatalogueMatchesTheOutputTable) {
  const std::string committed =
      pindor_test::read_file(std::string(PINDOR_SOURCE_DIR) + "/docs/outputs.md");
  const std::string generated = outputs_doc_markdown();
  EXPECT_TRUE(committed == generated)
      << "docs/outputs.md is stale: it no longer matches include/pindor_output_table.h.\n"
         "Regenerate it from the source directory with\n"
         "  ./build/pindor-outputs-doc docs/outputs.md\n"
         "and commit the result. First difference at "
      << pindor_test::first_line_difference(committed, generated);
}

TEST(OutputsDoc, OneRowPerCodeUnderItsRecordHeading) {
  const std::string doc = outputs_doc_markdown();
  int rows = 0;
  // The code rows of the record tables, before the section on NetCDF files.
  std::istringstream in(doc.substr(0, doc.find("\n## In NetCDF files\n")));
  for (std::string line; std::getline(in, line);)
    if (line.size() > 2 && line[0] == '|' && line[2] >= '0' && line[2] <= '9' &&
        line.find("` | `") != std::string::npos)
      ++rows;
  EXPECT_EQ(rows, kOutputVarCount);

  struct Case {
    const char* before;  // text that must come first
    const char* after;   // text that must follow it
  };
  const Case cases[] = {
      {"## `metv`: meteorological variables of the day (codes 0 to 19)\n",
       "| 17 | `metv_pa` | `metv.pa` | Pa | air pressure at the site |\n"},
      {"## `ws`: water state (codes 20 to 28)\n", "| 23 | `prcp_src` | `ws.prcp_src` | kg m-2 |"},
      {"## `cf`: carbon fluxes of the day (codes 120 to 242)\n",
       "| 242 | `livecrootc_to_deadcrootc` | `cf.livecrootc_to_deadcrootc` | kgC m-2 d-1 |"},
      {"## `ns`: nitrogen state (codes 280 to 314)\n", "| 314 | `ns_fire_snk` | `ns.fire_snk` |"},
      {"## `psn_shade`: photosynthesis of the shaded leaves (codes 590 to 609)\n",
       "| 609 | `psn_shade_a` | `psn_shade.a` | umol m-2 s-1 |"},
      {"## `summary`: carbon summary (codes 620 to 640)\n",
       "| 640 | `daily_litfallc` | `summary.daily_litfallc` | kgC m-2 d-1 |"},
      {"| `psn_sun` | 560 to 579 |", "## `metv`"},
      {"## `summary`", "## In NetCDF files\n"},
      {"## In NetCDF files\n", "| kgC m-2 d-1 | kg m-2 d-1 |\n| kgN m-2 | kg m-2 |\n"},
      {"| Code | Variable | Standard name |\n",
       "| 509 | `proj_lai` | `leaf_area_index` |\n| 516 | `vwc` |"},
  };
  for (const Case& c : cases) {
    const std::size_t at = doc.find(c.before);
    ASSERT_NE(at, std::string::npos) << c.before;
    EXPECT_NE(doc.find(c.after, at), std::string::npos) << c.after;
  }
  // A record's rows end where the next record's heading starts.
  EXPECT_LT(doc.find("| 19 | `dayl` |"), doc.find("## `ws`"));
  EXPECT_GT(doc.find("| 20 | `soilwater` |"), doc.find("## `ws`"));
}

TEST(OutputsDoc, ToolWritesTheCatalogueOrExplainsItself) {
  pindor_test::TempDir dir;
  const std::string doc = (dir.path() / "outputs.md").string();
  const std::string out = (dir.path() / "stdout").string();

  EXPECT_EQ(run_tool("'" + doc + "'", out), 0);
  EXPECT_EQ(pindor_test::read_file(doc), outputs_doc_markdown());
  EXPECT_EQ(pindor_test::read_file(out), "");

  EXPECT_EQ(run_tool("", out), 0);
  EXPECT_EQ(pindor_test::read_file(out), outputs_doc_markdown());

  const std::string help = outputs_doc_usage();
  EXPECT_TRUE(help.starts_with("Usage: pindor-outputs-doc [FILE]\n")) << help;
  EXPECT_NE(help.find("\n  ./build/pindor-outputs-doc docs/outputs.md\n"), std::string::npos)
      << help;
  EXPECT_EQ(run_tool("--help", out), 0);
  EXPECT_EQ(pindor_test::read_file(out), help);

  EXPECT_EQ(run_tool("a b", out), 1);
  EXPECT_EQ(pindor_test::read_file(out),
            "Error: pindor-outputs-doc takes at most one argument, the output file\n" + help);

  const std::string missing = (dir.path() / "no_such_dir" / "outputs.md").string();
  EXPECT_EQ(run_tool("'" + missing + "'", out), 1);
  EXPECT_EQ(pindor_test::read_file(out), "Error: cannot open " + missing + " for writing\n");
}
