#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "met_rows.h"

namespace {

TEST(MetText, FieldsAtASeparatorOrAtBlanks) {
  using fields = std::vector<std::string_view>;
  EXPECT_EQ(pindor_met::split_fields("2018, 1 ,\"dayl (s)\",\"a, b\",", ','),
            (fields{"2018", "1", "dayl (s)", "a, b", ""}));
  EXPECT_EQ(pindor_met::split_fields("  2020   1\t29.9 ", 0), (fields{"2020", "1", "29.9"}));
  EXPECT_EQ(pindor_met::split_fields("1;;2", ';'), (fields{"1", "", "2"}));
}

TEST(MetText, NumbersMissingValuesAndOtherText) {
  struct Case {
    const char* field;
    pindor_met::number_status status;
    double value;
  };
  const Case cases[] = {
      {"12.5", pindor_met::number_status::ok, 12.5},
      {"+3", pindor_met::number_status::ok, 3.0},
      {"-1e-3", pindor_met::number_status::ok, -0.001},
      {"", pindor_met::number_status::missing, 0.0},
      {"NA", pindor_met::number_status::missing, 0.0},
      {"NaN", pindor_met::number_status::missing, 0.0},
      {"null", pindor_met::number_status::missing, 0.0},
      {"inf", pindor_met::number_status::not_a_number, 0.0},
      {"1,5", pindor_met::number_status::not_a_number, 0.0},
      {"+-1", pindor_met::number_status::not_a_number, 0.0},
      {"12.5mm", pindor_met::number_status::not_a_number, 0.0},
      {"0x10", pindor_met::number_status::not_a_number, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    double v = 0.0;
    EXPECT_EQ(pindor_met::read_number(c.field, v), c.status);
    if (c.status == pindor_met::number_status::ok) {
      EXPECT_DOUBLE_EQ(v, c.value);
    }
  }
}

TEST(MetText, LinesWithoutTheirEnds) {
  const std::vector<pindor_met::text_line> lines =
      pindor_met::split_lines("\xEF\xBB\xBFyear\r\n2018\n\nend");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].text, "year");
  EXPECT_EQ(lines[1].text, "2018");
  EXPECT_EQ(lines[2].text, "");
  EXPECT_EQ(lines[3].number, 4);
  EXPECT_EQ(lines[3].text, "end");
}

}  // namespace
