/*
 * Checks output_init, which reads the output prefix, five switches and two lists of variable
 * codes, and creates the output files on the way. The tests start from the valid lines of
 * base_blocks, change or cut one or more of them, and pass the text through run, which calls the
 * reader, closes the files and makes the messages independent of the temporary directory. What the
 * reader stored is then compared through Result, and what it created through listing. The order of
 * the lines matters: the files are created after the switches and before the code lists, so a bad
 * code still leaves files behind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "block_reader_support.h"
#include "init.h"
#include "test_support.h"

using block_test::close_outputs;
using block_test::read_block;
using block_test::replace_all;
using pindor_test::TempDir;

namespace {

// The three blocks, one entry per line, with the prefix as @prefix.
std::vector<std::string> base_blocks() {
  return {"OUTPUT_CONTROL", "@prefix  output prefix",
          "1  daily",       "0  monthly average",
          "1  annual avg",  "0  annual",
          "1  on screen",   "DAILY_OUTPUT",
          "3  codes",       "20  soilwater",
          "50 leafc",       "640 daily_litfallc",
          "ANNUAL_OUTPUT",  "2  codes",
          "0  prcp",        "609 psn_shade a"};
}

std::string join(const std::vector<std::string>& lines, const std::string& prefix) {
  std::string text;
  // The last line gets its newline too, so a shortened list gives a file that ends cleanly between
  // two lines, and an empty list gives an empty file.
  for (const std::string& l : lines) text += replace_all(l, "@prefix", prefix) + "\n";
  return text;
}

// The names of the files in dir, sorted, "run.ini" left out.
std::vector<std::string> listing(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().filename() != "run.ini")
      names.push_back(e.path().filename().string());
  // directory_iterator gives no fixed order, so the names are sorted to compare with a literal
  // list. The order is by character code, where '.' comes before '_': run1.dayout stands before
  // run1_ann.txt.
  std::sort(names.begin(), names.end());
  return names;
}

struct Result {
  block_test::Outcome o;  // output with the prefix shown as @prefix
  outputctrl output;
};

Result run(const TempDir& dir, const std::vector<std::string>& lines, const std::string& prefix) {
  Result r;
  // The lambda fills r.output while read_block collects the status and messages that go into r.o,
  // so one Result holds both sides of the call.
  r.o = read_block(dir, join(lines, prefix),
                   [&](run_context& ctx, const file& f) { return output_init(ctx, f, r.output); });
  // Closing comes before the callers look at the files, so text still held in a stream buffer has
  // reached the disk when they read it back. It runs after failures too, since the reader can fail
  // with files already open.
  close_outputs(r.output);
  // The real prefix contains the temporary directory, which differs between runs. Putting @prefix
  // back lets the tables hold fixed messages.
  r.o.output = replace_all(r.o.output, prefix, "@prefix");
  return r;
}

std::vector<std::string> edited(int line, const char* text) {
  std::vector<std::string> lines = base_blocks();
  if (text == nullptr)
    lines.resize(line - 1);
  else
    lines[line - 1] = text;
  return lines;
}

// The general message for a value that cannot be read, whether the text is wrong or the file has
// ended. A second message that names the field follows it.
const char* const kInt = "Error reading int value from @init ... exiting\n";
const char* const kString = "Error reading string value from @init... exiting\n";

}  // namespace

TEST(OutputInit, ReadsSwitchesCodesAndCreatesTheAskedFiles) {
  TempDir dir;
  const std::string prefix = (dir.path() / "run1").string();
  Result r = run(dir, base_blocks(), prefix);
  ASSERT_EQ(r.o.status, 0) << r.o.output;
  EXPECT_EQ(r.o.output, "");
  EXPECT_EQ(r.output.outprefix, prefix);
  EXPECT_EQ(r.output.dodaily, 1);
  EXPECT_EQ(r.output.domonavg, 0);
  EXPECT_EQ(r.output.doannavg, 1);
  EXPECT_EQ(r.output.doannual, 0);
  EXPECT_EQ(r.output.onscreen, 1);
  EXPECT_EQ(r.output.ndayout, 3);
  EXPECT_EQ(r.output.daycodes, (std::vector<int>{20, 50, 640}));
  EXPECT_EQ(r.output.nannout, 2);
  EXPECT_EQ(r.output.anncodes, (std::vector<int>{0, 609}));
  EXPECT_EQ(r.output.dayout.name, prefix + ".dayout");
  EXPECT_EQ(r.output.annavgout.name, prefix + ".annavgout");
  EXPECT_EQ(r.output.anntext.name, prefix + "_ann.txt");
  // The monthly average and annual files are absent because their switches are 0. The annual text
  // file is there although no switch asks for it, and it already holds its header.
  EXPECT_EQ(listing(dir.path()),
            (std::vector<std::string>{"run1.annavgout", "run1.dayout", "run1_ann.txt"}));
  EXPECT_EQ(pindor_test::read_file(prefix + "_ann.txt"), pindor_test::kAnnualTextHeader);
  EXPECT_EQ(pindor_test::read_file(prefix + ".dayout"), "");
}

TEST(OutputInit, EachSwitchCreatesItsOwnFile) {
  struct Case {
    const char* switches[4];  // daily, monthly average, annual average, annual
    std::vector<std::string> files;
  } cases[] = {
      {{"0", "0", "0", "0"}, {"run1_ann.txt"}},
      {{"1", "0", "0", "0"}, {"run1.dayout", "run1_ann.txt"}},
      {{"0", "1", "0", "0"}, {"run1.monavgout", "run1_ann.txt"}},
      {{"0", "0", "1", "0"}, {"run1.annavgout", "run1_ann.txt"}},
      {{"0", "0", "0", "-2"}, {"run1.annout", "run1_ann.txt"}},  // any nonzero value
      {{"7", "1", "1", "1"},
       {"run1.annavgout", "run1.annout", "run1.dayout", "run1.monavgout", "run1_ann.txt"}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::vector<std::string> lines = base_blocks();
    // Elements 2 to 5 are the daily, monthly average, annual average and annual switches. The
    // on-screen switch in element 6 keeps its value, as it creates no file.
    for (int i = 0; i < 4; i++) lines[2 + i] = c.switches[i];
    Result r = run(dir, lines, (dir.path() / "run1").string());
    EXPECT_EQ(r.o.status, 0) << r.o.output;
    EXPECT_EQ(listing(dir.path()), c.files) << c.switches[0] << c.switches[3];
    EXPECT_EQ(pindor_test::read_file((dir.path() / "run1_ann.txt").string()),
              pindor_test::kAnnualTextHeader);
  }
}

// Reading only: the same switches, codes and file names, and no file is
// created or emptied, not even the annual text file.
TEST(OutputInit, ReadingOnlyCreatesAndEmptiesNoFile) {
  TempDir dir;
  const std::string prefix = (dir.path() / "run1").string();
  // An existing file with known contents is needed here: opening it for writing would empty it,
  // which the last check would show.
  dir.write("run1.dayout", "records of a finished run");
  Result r;
  // The final false asks for reading only. The call is spelled out because run leaves that
  // argument at its default, with which the files are created.
  r.o = block_test::read_block(
      dir, join(base_blocks(), prefix),
      [&](run_context& ctx, const file& f) { return output_init(ctx, f, r.output, false); });
  ASSERT_EQ(r.o.status, 0) << r.o.output;
  EXPECT_EQ(r.o.output, "");
  EXPECT_EQ(r.output.daycodes, (std::vector<int>{20, 50, 640}));
  EXPECT_EQ(r.output.anncodes, (std::vector<int>{0, 609}));
  EXPECT_EQ(r.output.dayout.name, prefix + ".dayout");
  EXPECT_EQ(r.output.annavgout.name, prefix + ".annavgout");
  // The monthly average switch is 0 in base_blocks, so this file gets no name even though the
  // names of the wanted files are filled in.
  EXPECT_EQ(r.output.monavgout.name, "");
  for (const file* f : {&r.output.dayout, &r.output.annavgout, &r.output.anntext})
    EXPECT_EQ(f->ptr, nullptr) << f->name;
  EXPECT_EQ(listing(dir.path()), (std::vector<std::string>{"run1.dayout"}));
  EXPECT_EQ(pindor_test::read_file(prefix + ".dayout"), "records of a finished run");
}

TEST(OutputInit, EachUnreadableLineFailsWithItsMessage) {
  struct Row {
    int line;          // 1-based in base_blocks()
    const char* text;  // nullptr: the file ends just before the line
    std::string output;
  } rows[] = {
      {1, nullptr, std::string(kString) + "Error reading keyword for output file data\n"},
      {1, "OUTPUT_CTRL", "Expecting keyword --> OUTPUT_CONTROL in file @init\n"},
      {2, nullptr,
       std::string(kString) + "Error reading outfile prefix: output_init(), output_init\n"},
      {3, "yes", std::string(kInt) + "Error reading daily output flag: output_init()\n"},
      {4, "\xff", std::string(kInt) + "Error reading monthly average output flag: output_init()\n"},
      {5, "e5", std::string(kInt) + "Error reading annual average output flag: output_init()\n"},
      {6, nullptr, std::string(kInt) + "Error reading annual output flag: output_init()\n"},
      {7, "99999999999",
       std::string(kInt) + "Error reading on-screen indicator flag: output_init()\n"},
      {8, nullptr, std::string(kString) + "Error reading keyword for output file data\n"},
      {8, "ANNUAL_OUTPUT", "Expecting keyword --> DAILY_OUTPUT in file @init\n"},
      {9, "three", std::string(kInt) + "Error reading number of daily outputs: output_init()\n"},
      {9, "-1", "Error allocating for daycodes array: output_init()\n"},
      {10, "x", std::string(kInt) + "Error reading daily output #0: output_init()\n"},
      {12, "nan", std::string(kInt) + "Error reading daily output #2: output_init()\n"},
      {12, nullptr, std::string(kInt) + "Error reading daily output #2: output_init()\n"},
      {13, nullptr, std::string(kString) + "Error reading keyword for output file data\n"},
      {13, "DAILY_OUTPUT", "Expecting keyword --> ANNUAL_OUTPUT in file @init\n"},
      {14, nullptr, std::string(kInt) + "Error reading number of annual outputs: output_init()\n"},
      {14, "-2147483648", "Error allocating for anncodes array: output_init()\n"},
      {15, "-", std::string(kInt) + "Error reading annual output #0: output_init()\n"},
      {16, nullptr, std::string(kInt) + "Error reading annual output #1: output_init()\n"},
  };
  for (const Row& row : rows) {
    TempDir dir;
    Result r = run(dir, edited(row.line, row.text), (dir.path() / "run1").string());
    EXPECT_EQ(r.o.status, 1) << row.line;
    EXPECT_EQ(r.o.output, row.output) << row.line;
  }
}

// The output files exist, with the text header, from the end of the
// OUTPUT_CONTROL block on, whatever the code lists hold.
TEST(OutputInit, FilesExistWhenACodeListFails) {
  TempDir dir;
  Result r = run(dir, edited(15, "abc"), (dir.path() / "run1").string());
  EXPECT_EQ(r.o.status, 1);
  EXPECT_EQ(listing(dir.path()),
            (std::vector<std::string>{"run1.annavgout", "run1.dayout", "run1_ann.txt"}));
  EXPECT_EQ(pindor_test::read_file((dir.path() / "run1_ann.txt").string()),
            pindor_test::kAnnualTextHeader);
}

// Positions count from 0, as in the message for a code that cannot be read.
TEST(OutputInit, CodesMustNameAnOutputVariable) {
  // The codes in use have gaps: 29 lies between the valid 28 and 35, 243 between 242 and 280, and
  // 610 between 609 and 620. The other rows go below the first code or beyond the last, 640. These
  // values are readable ints, so the general read message must not appear.
  struct Case {
    int line;
    const char* code;
    std::string output;
  } cases[] = {
      {11, "29",
       "Error: daily output #1 has code 29, which names no output variable: output_init()\n"},
      {10, "-1",
       "Error: daily output #0 has code -1, which names no output variable: output_init()\n"},
      {12, "700",
       "Error: daily output #2 has code 700, which names no output variable: output_init()\n"},
      {12, "243",
       "Error: daily output #2 has code 243, which names no output variable: output_init()\n"},
      {15, "2147483647",
       "Error: annual output #0 has code 2147483647, which names no output variable: "
       "output_init()\n"},
      {16, "610",
       "Error: annual output #1 has code 610, which names no output variable: output_init()\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    Result r = run(dir, edited(c.line, c.code), (dir.path() / "run1").string());
    EXPECT_EQ(r.o.status, 1) << c.code;
    EXPECT_EQ(r.o.output, c.output) << c.code;
  }
  // The first and last code of every record are valid.
  for (const char* code :
       {"0",   "19",  "20",  "28",  "35",  "44",  "50",  "99",  "120", "242", "280", "314",
        "340", "456", "480", "484", "500", "545", "560", "579", "590", "609", "620", "640"}) {
    TempDir dir;
    Result r = run(dir, edited(10, code), (dir.path() / "run1").string());
    EXPECT_EQ(r.o.status, 0) << code << r.o.output;
  }
}

TEST(OutputInit, EmptyCodeListsAreTwoLines) {
  std::vector<std::string> lines = base_blocks();
  // The edits run from the back so that the earlier positions still hold. Elements 14 and 15 go
  // first, then the annual count in element 13 becomes 0, then the daily codes in 9 to 11 go and
  // the count in 8 becomes 0. Eleven lines remain, with ANNUAL_OUTPUT right after the daily count.
  lines.erase(lines.begin() + 14, lines.end());  // no annual codes
  lines[13] = "0";
  lines.erase(lines.begin() + 9, lines.begin() + 12);  // no daily codes
  lines[8] = "0";
  TempDir dir;
  Result r = run(dir, lines, (dir.path() / "run1").string());
  ASSERT_EQ(r.o.status, 0) << r.o.output;
  EXPECT_EQ(r.output.ndayout, 0);
  EXPECT_TRUE(r.output.daycodes.empty());
  EXPECT_EQ(r.output.nannout, 0);
  EXPECT_TRUE(r.output.anncodes.empty());
}

// A count larger than the list fails at the first missing code, without
// reserving room for the whole count.
TEST(OutputInit, AHugeCountFailsAtTheFirstMissingCode) {
  TempDir dir;
  // The three codes are read as #0 to #2. The read for #3 then meets the word ANNUAL_OUTPUT, which
  // is no int, so the reader stops there and not at the end of the file.
  Result r = run(dir, edited(9, "2147483647"), (dir.path() / "run1").string());
  EXPECT_EQ(r.o.status, 1);
  EXPECT_EQ(r.o.output, std::string(kInt) + "Error reading daily output #3: output_init()\n");
}

// A file that cannot be created leaves the earlier ones open and the later
// ones uncreated.
TEST(OutputInit, AFileThatCannotBeCreatedStopsTheReader) {
  struct Case {
    const char* blocked;  // a directory of this name stands in the file's way
    std::string output;
    std::vector<std::string> created;
  } cases[] = {
      {"run1.dayout",
       "Can't open @prefix.dayout for binary write ... Exiting\n"
       "Error opening daily outfile (@prefix.dayout) in output_init()\n",
       {}},
      {"run1.monavgout",
       "Can't open @prefix.monavgout for binary write ... Exiting\n"
       "Error opening monthly average outfile (@prefix.monavgout) in output_init()\n",
       {"run1.dayout"}},
      {"run1.annavgout",
       "Can't open @prefix.annavgout for binary write ... Exiting\n"
       "Error opening annual average outfile (@prefix.annavgout) in output_init()\n",
       {"run1.dayout", "run1.monavgout"}},
      {"run1.annout",
       "Can't open @prefix.annout for binary write ... Exiting\n"
       "Error opening annual outfile (@prefix.annout) in output_init()\n",
       {"run1.annavgout", "run1.dayout", "run1.monavgout"}},
      {"run1_ann.txt",
       "Can't open @prefix_ann.txt for ascii write ... Exiting\n"
       "Error opening annual text file (@prefix_ann.txt) in output_init()\n",
       {"run1.annavgout", "run1.annout", "run1.dayout", "run1.monavgout"}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    // A directory cannot be opened as a file for writing, so this makes exactly one of the opens
    // fail without depending on file permissions.
    std::filesystem::create_directory(dir.path() / c.blocked);
    std::vector<std::string> lines = base_blocks();
    // All four file switches are turned on, so the files listed as created show the order of the
    // opens: daily, monthly average, annual average, annual, and last the annual text file.
    for (int i = 2; i < 6; i++) lines[i] = "1";
    Result r = run(dir, lines, (dir.path() / "run1").string());
    EXPECT_EQ(r.o.status, 1) << c.blocked;
    EXPECT_EQ(r.o.output, c.output) << c.blocked;
    std::vector<std::string> files = listing(dir.path());
    // The blocking directory is listed too and has to be taken out before the comparison. It was
    // created above, so find meets it; erase must not be given the end iterator.
    files.erase(std::find(files.begin(), files.end(), c.blocked));
    EXPECT_EQ(files, c.created) << c.blocked;
  }
}

// The prefix is read whole, however long.
TEST(OutputInit, LongPrefixesAreKeptWhole) {
  TempDir dir;
  // The length is split over a directory and a file name of 200 characters each. The whole path
  // passes 400 characters, while each part, even with a suffix such as "_ann.txt", stays below the
  // usual limit of 255 for one name.
  const std::filesystem::path sub = dir.path() / std::string(200, 'd');
  std::filesystem::create_directory(sub);
  const std::string prefix = (sub / std::string(200, 'p')).string();
  Result r = run(dir, base_blocks(), prefix);
  ASSERT_EQ(r.o.status, 0) << r.o.output;
  EXPECT_EQ(r.output.outprefix, prefix);
  EXPECT_EQ(pindor_test::read_file(prefix + "_ann.txt"), pindor_test::kAnnualTextHeader);
}
