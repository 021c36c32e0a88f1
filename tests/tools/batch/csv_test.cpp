#include "csv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using pindor_batch::csv_quoted;
using pindor_batch::split_csv_line;
using pindor_batch::text_lines;

TEST(SplitCsvLine, ReadsPlainAndQuotedValues) {
  const struct {
    const char* line;
    std::vector<std::string> values;
  } cases[] = {
      {"id,init,epc.leaf_cn", {"id", "init", "epc.leaf_cn"}},
      {"r1,,30", {"r1", "", "30"}},
      {"r1,site/run.ini,", {"r1", "site/run.ini", ""}},
      {"", {""}},
      {R"(r1,"20,509,623")", {"r1", "20,509,623"}},
      {R"("a ""b""",c)", {"a \"b\"", "c"}},
      {R"("",x)", {"", "x"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> values;
    EXPECT_EQ(split_csv_line(c.line, values), "") << c.line;
    EXPECT_EQ(values, c.values) << c.line;
  }
}

TEST(SplitCsvLine, RefusesWhatIsNoCsv) {
  const struct {
    const char* line;
    const char* why;
  } cases[] = {
      {R"(r1,"20,509)", "value 2 opens a quote that does not close on its line"},
      {R"(r1,"20"x,1)", "value 2 has text after its closing quote"},
      {R"(r1,2"0)",
       "value 2 holds a quote but does not start with one (quote the whole value and write a "
       "quote inside as \"\")"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> values;
    EXPECT_EQ(split_csv_line(c.line, values), c.why) << c.line;
  }
}

TEST(CsvQuoted, ReadsBackAsTheSameValue) {
  for (const std::string value : {"", "plain", "a,b", "say \"hi\"", "Error: %sand 100%"}) {
    std::vector<std::string> values;
    ASSERT_EQ(split_csv_line(csv_quoted(value) + "," + csv_quoted(value), values), "");
    EXPECT_EQ(values, (std::vector<std::string>{value, value}));
  }
}

TEST(TextLines, EndsOfLinesAndATornLastLine) {
  bool torn = true;
  EXPECT_EQ(text_lines("a\r\nb\n", &torn), (std::vector<std::string_view>{"a", "b"}));
  EXPECT_FALSE(torn);
  EXPECT_EQ(text_lines("a\nb", &torn), (std::vector<std::string_view>{"a", "b"}));
  EXPECT_TRUE(torn);
  EXPECT_TRUE(text_lines("", &torn).empty());
  EXPECT_FALSE(torn);
}

}  // namespace
