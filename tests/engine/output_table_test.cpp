#include <gtest/gtest.h>

#include <set>
#include <string>

#include "pindor_output_table.h"

TEST(OutputTable, CodesAreUniqueIncreasingAndInRange) {
  std::set<int> seen;
  int previous = -1;
  for (const output_var& v : output_vars) {
    EXPECT_GT(v.code, previous) << v.name;
    EXPECT_LT(v.code, kOutputMapSize) << v.name;
    previous = v.code;
    seen.insert(v.code);
  }
  EXPECT_EQ(seen.size(), 476u);
}

TEST(OutputTable, NullRangesHoldNoVariable) {
  const int null_ranges[][2] = {{29, 34},   {45, 49},   {100, 119}, {243, 279},
                                {315, 339}, {457, 479}, {485, 499}, {546, 559},
                                {580, 589}, {610, 619}, {641, 699}};
  for (const auto& r : null_ranges) {
    for (int code = r[0]; code <= r[1]; ++code) EXPECT_FALSE(output_code_valid(code)) << code;
  }
  EXPECT_FALSE(output_code_valid(-1));
  EXPECT_FALSE(output_code_valid(700));
  EXPECT_TRUE(output_code_valid(640));
  EXPECT_TRUE(output_code_valid(628));
}

TEST(OutputTable, LabelsNameEachVariableOnce) {
  std::set<std::string> labels;
  for (const output_var& v : output_vars) labels.insert(output_var_label(v));
  EXPECT_EQ(labels.size(), 476u);
  EXPECT_EQ(output_var_label(output_vars[0]), "prcp");
  const auto label_of = [](int code) {
    for (const output_var& v : output_vars)
      if (v.code == code)
        return output_var_label(v);
    return std::string();
  };
  EXPECT_EQ(label_of(17), "metv_pa");
  EXPECT_EQ(label_of(560), "psn_sun_pa");
  EXPECT_EQ(label_of(609), "psn_shade_a");
  EXPECT_EQ(label_of(99), "cs_fire_snk");
  EXPECT_EQ(label_of(314), "ns_fire_snk");
  EXPECT_EQ(label_of(638), "soilc");
}
