/*
 * Checks the catalogue of output variables: codes, labels, units and meanings, and the lookups by
 * code. Some tests walk all of output_vars and print the code or name of an entry that fails;
 * others pin chosen entries through find_output_var or output_code_valid. The number of variables,
 * 476, is fixed in several places, so adding or removing one means changing it there, along with
 * the null ranges and the count of running totals where they are affected.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "pindor_output_table.h"

TEST(OutputTable, CodesAreUniqueIncreasingAndInRange) {
  std::set<int> seen;
  // One below the lowest code, 0, so the first entry passes the strict comparison, which also
  // rules out duplicates.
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
  // First and last code of each gap, both included. The gaps hold 224 codes, which with the 476
  // variables make up the 700 codes from 0 to 699.
  const int null_ranges[][2] = {{29, 34},   {45, 49},   {100, 119}, {243, 279},
                                {315, 339}, {457, 479}, {485, 499}, {546, 559},
                                {580, 589}, {610, 619}, {641, 699}};
  for (const auto& r : null_ranges) {
    for (int code = r[0]; code <= r[1]; ++code) EXPECT_FALSE(output_code_valid(code)) << code;
  }
  // The codes just outside either end have to give false as well.
  EXPECT_FALSE(output_code_valid(-1));
  EXPECT_FALSE(output_code_valid(700));
  EXPECT_TRUE(output_code_valid(640));
  EXPECT_TRUE(output_code_valid(628));
}

TEST(OutputTable, LabelsNameEachVariableOnce) {
  std::set<std::string> labels;
  for (const output_var& v : output_vars) labels.insert(output_var_label(v));
  // A set of full size means that no two labels collide. The field pa occurs in metv, psn_sun and
  // psn_shade, so those labels carry the record's name in front, while prcp and soilc stand alone.
  EXPECT_EQ(labels.size(), 476u);
  EXPECT_EQ(output_var_label(output_vars[0]), "prcp");
  // The lookup is dereferenced unchecked, so pass only codes that are in the table.
  const auto label_of = [](int code) { return output_var_label(*find_output_var(code)); };
  EXPECT_EQ(label_of(17), "metv_pa");
  EXPECT_EQ(label_of(560), "psn_sun_pa");
  EXPECT_EQ(label_of(609), "psn_shade_a");
  EXPECT_EQ(label_of(99), "cs_fire_snk");
  EXPECT_EQ(label_of(314), "ns_fire_snk");
  EXPECT_EQ(label_of(638), "soilc");
}

TEST(OutputTable, EveryVariableHasUnitsAndAOneLineMeaning) {
  // The unit vocabulary of the catalogue; a unit outside it is a typo or a
  // second spelling of one of these.
  const std::set<std::string> units = {
      "kgC m-2",    "kgC m-2 d-1", "kgN m-2", "kgN m-2 d-1", "kg m-2",
      "kg m-2 d-1", "deg C",       "Pa",      "W m-2",       "umol m-2 s-1",
      "m s-1",      "s",           "MPa",     "m2 m-2",      "m2 kgC-1",
      "ppm",        "d",           "1",       "m3 m-3",      "umol m-2 s-1 Pa-1"};
  for (const output_var& v : output_vars) {
    const std::string meaning = v.meaning;
    // In a set the count is 1 for a known unit and 0 for any other spelling.
    EXPECT_EQ(units.count(v.units), 1u) << v.code << " " << v.units;
    EXPECT_FALSE(meaning.empty()) << v.code;
    // One line that fits a markdown table cell.
    EXPECT_EQ(meaning.find_first_of("|\n`"), std::string::npos) << v.code;
    EXPECT_NE(meaning.back(), '.') << v.code;
  }
}

TEST(OutputTable, UnitsFollowTheRecord) {
  // Records whose fields all share one unit.
  struct Uniform {
    output_record record;
    const char* units;
  };
  const Uniform uniform[] = {
      {output_record::ws, "kg m-2"},  {output_record::wf, "kg m-2 d-1"},
      {output_record::cs, "kgC m-2"}, {output_record::cf, "kgC m-2 d-1"},
      {output_record::ns, "kgN m-2"}, {output_record::nf, "kgN m-2 d-1"},
      {output_record::phen, "d"},
  };
  for (const output_var& v : output_vars) {
    for (const Uniform& u : uniform) {
      if (v.record == u.record) {
        // Compares the text of the units; EXPECT_EQ on two char pointers would compare addresses.
        EXPECT_STREQ(v.units, u.units) << v.code;
      }
    }
  }

  // Spot checks in the mixed records.
  const std::pair<int, const char*> mixed[] = {
      {0, "kg m-2 d-1"},
      {3, "deg C"},
      {7, "Pa"},
      {13, "umol m-2 s-1"},
      {18, "ppm"},
      {19, "s"},
      {500, "kgC m-2 d-1"},
      {504, "kgC m-2"},
      {508, "d"},
      {509, "m2 m-2"},
      {513, "m2 kgC-1"},
      {515, "MPa"},
      {516, "m3 m-3"},
      {519, "m s-1"},
      {525, "1"},
      {528, "kgN m-2 d-1"},
      {561, "ppm"},
      {563, "kgN m-2"},
      {564, "1"},
      {566, "umol m-2 s-1 Pa-1"},
      {598, "Pa"},
      {609, "umol m-2 s-1"},
      {620, "kgC m-2 d-1"},
      {628, "kgC m-2"},
      {639, "kgC m-2"},
      {640, "kgC m-2 d-1"},
  };
  for (const auto& [code, expected] : mixed) {
    const output_var* found = find_output_var(code);
    // Ends the test on a missing code, as the next check reads through the pointer.
    ASSERT_NE(found, nullptr) << code;
    EXPECT_STREQ(found->units, expected) << code;
  }
}

TEST(OutputTable, RunningTotalsSayTheyAreRunningTotals) {
  int totals = 0;
  for (const output_var& v : output_vars) {
    const std::string name = v.name;
    // Running totals are recognised by name alone: daily_npp is passed over, cum_npp is checked.
    const bool total = name.ends_with("_src") || name.ends_with("_snk") || name.starts_with("cum_");
    if (!total)
      continue;
    ++totals;
    EXPECT_NE(std::string(v.meaning).find("since the start of the run"), std::string::npos)
        << v.code;
  }
  // The fixed sum of 39 catches a total whose name no longer fits the patterns, which the loop
  // would just skip.
  EXPECT_EQ(totals, 6 + 20 + 5 + 8);  // water, carbon, nitrogen, carbon summary

  // The two leaf classes share units but are told apart in the meaning.
  for (const output_var& sun : output_vars) {
    if (sun.record != output_record::psn_sun)
      continue;
    // Both leaf classes are records of the same type psn, so an equal offset finds the matching
    // field, such as pa at codes 560 and 590.
    const output_var* shade = nullptr;
    for (const output_var& v : output_vars)
      if (v.record == output_record::psn_shade && v.offset == sun.offset)
        shade = &v;
    // A sunlit field without a shaded partner ends the test before shade is read.
    ASSERT_NE(shade, nullptr) << sun.code;
    EXPECT_STREQ(sun.units, shade->units) << sun.code;
    EXPECT_NE(std::string(sun.meaning).find("sunlit"), std::string::npos) << sun.code;
    EXPECT_NE(std::string(shade->meaning).find("shaded"), std::string::npos) << shade->code;
  }
}
