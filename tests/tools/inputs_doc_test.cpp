#include "inputs_doc.h"

#include <gtest/gtest.h>

#include <string>

#include "pindor_parameter_table.h"
#include "test_support.h"

TEST(InputsDoc, CommittedReferenceMatchesTheParameterTable) {
  const std::string committed =
      pindor_test::read_file(std::string(PINDOR_SOURCE_DIR) + "/docs/inputs.md");
  const std::string generated = inputs_doc_markdown();
  EXPECT_TRUE(committed == generated)
      << "docs/inputs.md is stale: it no longer matches include/pindor_parameter_table.h.\n"
         "Regenerate it from the source directory with\n"
         "  ./build/pindor-inputs-doc docs/inputs.md\n"
         "and commit the result. First difference at "
      << pindor_test::first_line_difference(committed, generated);
}

TEST(InputsDoc, EveryParameterHasItsRowUnderItsBlockAndEverySourceItsReference) {
  const std::string doc = inputs_doc_markdown();
  for (const parameter& p : parameters) {
    const std::size_t heading = doc.find("\n### `" + std::string(p.block) + "`\n");
    const std::size_t row = doc.find("| " + std::to_string(p.position) + " | `" + p.name + "` | ");
    ASSERT_NE(heading, std::string::npos) << p.block;
    ASSERT_NE(row, std::string::npos) << p.name;
    EXPECT_LT(heading, row) << p.name;
    EXPECT_EQ(doc.find("\n### ", heading + 1), doc.find("\n### ", row)) << p.name;
  }
  for (const parameter_source& s : parameter_sources)
    EXPECT_NE(doc.find("- " + std::string(s.key) + ": " + s.reference + "\n"), std::string::npos)
        << s.key;
  struct Case {
    const char* row;  // a whole row, as a reader sees it
  };
  const Case cases[] = {
      {"| 18 | `epc.leaf_cn` | double | kgC kgN-1 | C:N of live leaves | must be greater than 0; "
       "leaf litter C:N must not be below it | 15 to 60 (judged by type: needleleaf 35 to 60, EBF "
       "25 to 50, DBF 18 to 32, grasses 15 to 30); ENF 35 to 60; EBF 25 to 50; DBF 18 to 32; "
       "grasses 15 to 30 (leaf N 0.7 to 4 % of dry mass, C 48 %) | Wright et al. 2004 |\n"},
      {"| 1 | `site.soil_depth` | double | m | effective soil depth (corrected for rock "
       "fraction) | must be greater than 0 | 0.2 to 5; rooting depths | Canadell et al. 1996 |\n"},
      {"| 38 | `epc.gl_c` | double | m s-1 | cuticular conductance, projected leaf area basis |  | "
       "0.000005 to 0.0001 | Kerstiens 1996 |\n"},
      {"| 7 | `vpd` | double | Pa | Pa | vapour pressure deficit | yes | must not be negative | "
       "<= 10000 | 0 to 8000 |\n"},
  };
  for (const Case& c : cases) EXPECT_NE(doc.find(c.row), std::string::npos) << c.row;
}

TEST(InputsDoc, ToolWritesTheReference) {
  pindor_test::TempDir dir;
  const std::string doc = (dir.path() / "inputs.md").string();
  const std::string out = (dir.path() / "stdout").string();
  EXPECT_EQ(pindor_test::run_to_file(PINDOR_INPUTS_DOC, "'" + doc + "'", out), 0);
  EXPECT_EQ(pindor_test::read_file(doc), inputs_doc_markdown());
  EXPECT_EQ(pindor_test::run_to_file(PINDOR_INPUTS_DOC, "--help", out), 0);
  EXPECT_EQ(pindor_test::read_file(out), inputs_doc_usage());
}
