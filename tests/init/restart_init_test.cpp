/*
 * Checks restart_init, which reads a keyword, three flags and two file names, and opens the input
 * restart file when its flag is set. The output restart file is checked but not left open, so its
 * old contents must survive. As with the other readers, an error does not stop the file names from
 * being read, and the failure table follows this through the next unread word. An input file that
 * was opened belongs to the caller, who closes it with close_files.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "init.h"
#include "reader_cases.h"
#include "test_support.h"

using pindor_test::expect_reader_cases;
using pindor_test::ReaderCase;
using pindor_test::TempDir;

namespace {

// Closes whatever the reader left open; a null ptr means that file was not opened. The pointers
// are not reset, so call this once for a record.
void close_files(restartctrl& restart) {
  if (restart.in_restart.ptr)
    std::fclose(restart.in_restart.ptr);
  if (restart.out_restart.ptr)
    std::fclose(restart.out_restart.ptr);
}

}  // namespace

TEST(RestartInit, BothFlagsOffOpensNothing) {
  TempDir dir;
  // Neither path exists, so an attempt to open one would show up as a message and a nonzero
  // status. The names must be there all the same, since their lines are read with both flags off.
  pindor_test::OpenText in(dir.write(
      "init.txt", "RESTART\n0 read\n0 write\n1 keep\nno/such/in.rst\nno/such/out.rst\nNEXT\n"));
  restartctrl restart;
  pindor_test::Captured cap;
  EXPECT_EQ(restart_init(cap.ctx, in.f, restart), 0);
  EXPECT_EQ(cap.sink.messages, "");
  EXPECT_EQ(restart.read_restart, 0);
  EXPECT_EQ(restart.write_restart, 0);
  EXPECT_EQ(restart.keep_metyr, 1);
  EXPECT_EQ(restart.in_restart.ptr, nullptr);
  EXPECT_EQ(restart.out_restart.ptr, nullptr);
}

// The output restart file is written whole at the run's end: here it is
// only checked, and the record of an earlier run stays in it.
TEST(RestartInit, OpensTheInputAndKeepsTheOutputFileAsItIs) {
  TempDir dir;
  const std::string in_path = dir.write("in.rst", "input record");
  const std::string out_path = dir.write("out.rst", "an old restart record");
  pindor_test::OpenText in(
      dir.write("init.txt", "RESTART\n1\n1\n0\n" + in_path + "\n" + out_path + "\nNEXT\n"));
  restartctrl restart;
  pindor_test::Captured cap;
  EXPECT_EQ(restart_init(cap.ctx, in.f, restart), 0);
  EXPECT_EQ(cap.sink.messages, "");
  EXPECT_EQ(restart.in_restart.name, in_path);
  EXPECT_EQ(restart.out_restart.name, out_path);
  ASSERT_NE(restart.in_restart.ptr, nullptr);
  // The write flag is 1, yet no stream is handed back: the reader only finds out whether the file
  // can be written.
  EXPECT_EQ(restart.out_restart.ptr, nullptr);
  // Five characters and the closing zero. Reading "input" shows that the stream is open for
  // reading and stands at the start of the record.
  char buf[6] = "";
  EXPECT_EQ(std::fread(buf, 1, 5, restart.in_restart.ptr), 5u);
  EXPECT_EQ(std::string(buf), "input");
  close_files(restart);
  EXPECT_EQ(pindor_test::read_file(out_path), "an old restart record");
}

// Reading only: the names are read and neither file is opened, so the
// output restart file keeps its record, even when it names the input file.
TEST(RestartInit, ReadingOnlyOpensAndEmptiesNoFile) {
  TempDir dir;
  const std::string out_path = dir.write("out.rst", "an old restart record");
  // Both flags are 1 and both names are the same file. With opening allowed this pair is refused,
  // as the failure table shows; with the final false there is no such check and the status is 0.
  pindor_test::OpenText in(
      dir.write("init.txt", "RESTART\n1\n1\n0\n" + out_path + "\n" + out_path + "\nNEXT\n"));
  restartctrl restart;
  pindor_test::Captured cap;
  EXPECT_EQ(restart_init(cap.ctx, in.f, restart, false), 0);
  EXPECT_EQ(cap.sink.messages, "");
  EXPECT_EQ(restart.in_restart.name, out_path);
  EXPECT_EQ(restart.out_restart.name, out_path);
  EXPECT_EQ(restart.in_restart.ptr, nullptr);
  EXPECT_EQ(restart.out_restart.ptr, nullptr);
  EXPECT_EQ(pindor_test::read_file(out_path), "an old restart record");
  // All five value lines have been read, so the next word is the one after the block.
  char word[5] = "";
  EXPECT_EQ(std::fscanf(in.f.ptr, "%4s", word), 1);
  EXPECT_EQ(std::string(word), "NEXT");
}

TEST(RestartInit, FailureRowsKeepReadingTheFileNames) {
  TempDir dir;
  dir.write("in.rst", "record");
  const char* no_input_name =
      "Error reading string value from @... exiting\n"
      "Error scanning input restart filename\n";
  const char* no_output_name =
      "Error reading string value from @... exiting\n"
      "Error scanning output restart filename\n";
  // After a bad flag the remaining flags are skipped and the next two words are taken as file
  // names, without being opened. With "yes" as the input flag, the names become "yes" and "1", and
  // 0 is next. With "no" as the output flag, they become "no" and "0", and the real input name is
  // next. When both names are missing and the flags are set, the input name fails inside the open
  // and prints an extra message, while the output name is only read and prints the shorter pair.
  const std::vector<ReaderCase> cases = {
      {"empty file", "",
       std::string("Error reading string value from @... exiting\n"
                   "Error reading keyword for restart data\n") +
           no_input_name + no_output_name,
       1, ""},
      // The two words after a misspelt keyword are read as the file names.
      {"misspelt keyword", "RESTARTS\n0\n0\n0\nin.rst\nout.rst\n",
       "Expecting keyword --> RESTART in file @\n", 1, "0"},
      {"input flag", "RESTART\nyes\n1\n0\nin.rst\nout.rst\n",
       "Error reading int value from @ ... exiting\n"
       "Error reading input restart flag\n",
       1, "0"},
      {"output flag", "RESTART\n1\nno\n0\n$D/in.rst\nout.rst\n",
       "Error reading int value from @ ... exiting\n"
       "Error reading output restart flag\n",
       1, "$D/in.rst"},
      // The int read meets the input file name, which is then read as line 5.
      {"keep_metyr line missing", "RESTART\n0\n0\nin.rst\nout.rst\nTIME_DEFINE\n",
       "Error reading int value from @ ... exiting\n"
       "Error reading keep_metyr flag\n",
       1, "TIME_DEFINE"},
      {"nothing after the keyword", "RESTART\n",
       std::string("Error reading int value from @ ... exiting\n"
                   "Error reading input restart flag\n") +
           no_input_name + no_output_name,
       1, ""},
      {"input restart file missing, output line only read",
       "RESTART\n1\n1\n0\n$D/none.rst\n$D/out.rst\nX\n",
       "Can't open $D/none.rst for binary read ... Exiting\n"
       "Error opening input restart file\n",
       1, "X"},
      {"output restart file cannot be created", "RESTART\n0\n1\n0\nin.rst\n$D/no/dir/out.rst\nX\n",
       "Can't open $D/no/dir/out.rst for binary write ... Exiting\n"
       "Error opening output restart file\n",
       1, "X"},
      {"output restart file is a directory", "RESTART\n0\n1\n0\nin.rst\n$D\nX\n",
       "Can't open $D for binary write ... Exiting\n"
       "Error opening output restart file\n",
       1, "X"},
      // Opening the output would empty the input before its record is read.
      {"output restart file is the input file, by another name",
       "RESTART\n1\n1\n1\n$D/in.rst\n$D/./in.rst\nX\n",
       "Error: the output restart file $D/./in.rst is the input restart file $D/in.rst; name "
       "another output file\n"
       "Error opening output restart file\n",
       1, "X"},
      {"output file name missing", "RESTART\n0\n0\n0\nin.rst\n", no_output_name, 1, ""},
      {"both names missing, flags set", "RESTART\n1\n1\n0\n",
       "Error reading string value from @... exiting\n"
       "Error reading filename from @... Exiting\n"
       "Error opening input restart file\n" +
           std::string(no_output_name),
       1, ""},
  };
  expect_reader_cases(dir, cases, [](run_context& ctx, const file& init) {
    restartctrl restart;
    const int status = restart_init(ctx, init, restart);
    // Runs after failures too, because a bad output file can be found when the input file is
    // already open.
    close_files(restart);
    return status;
  });
  // After the failed input file the output line was only read, not opened.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "out.rst"));
  // "record" is 6 bytes long. The same size after all the cases shows that none of them emptied
  // the input file, including the one that names it as the output under another path.
  EXPECT_EQ(std::filesystem::file_size(dir.path() / "in.rst"), 6u);
}
