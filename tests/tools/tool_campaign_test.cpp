// The findings of the campaign on the tools around pindor, each as it was
// found (the comment above its test) and as it ends now: refused before
// anything is written, or survived with a clear message.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "batch/batch_support.h"
#include "driver/site.h"
#include "export/export_support.h"
#include "pindor_files.h"
#include "test_support.h"

namespace fs = std::filesystem;
using pindor_test::Site;

namespace {

// The fixture's met file, also found under another name.
std::string met_text() {
  return pindor_test::read_file(pindor_test::kDriverFixtures + "/met_1yr.mtc");
}

}  // namespace

// Found: with the met file named out/run.dayout.csv and the prefix out/run,
// `pindor-export run.ini --format csv` renamed its CSV over the met file.
// Now every export file is held against the files of the run (read and
// written) before anything is written; an input of another spelling or a
// hard link is the same file.
TEST(ToolCampaign, ExportNeverWritesOverAFileOfTheRun) {
  struct Case {
    const char* what;
    const char* met_name;  // where the met file is put and named from
    const char* link;      // "" or the export name made a hard link to the met file
    const char* args;
    const char* clash;  // the refusal's sentence
  } cases[] = {
      {"the met file named as the CSV export", "out/run.dayout.csv", "", "--format csv",
       "the CSV export out/run.dayout.csv is the met file out/run.dayout.csv"},
      {"another spelling of it", "out/./run.annout.nc", "", "",
       "the NetCDF export out/run.annout.nc is the met file out/./run.annout.nc"},
      {"a hard link to it", "met_1yr.mtc", "out/run.monavgout.csv", "--format csv",
       "the CSV export out/run.monavgout.csv is the met file met_1yr.mtc"},
      {"its temporary file", "out/run.dayout.csv.partial", "", "--format csv",
       "the temporary CSV export out/run.dayout.csv.partial is the met file "
       "out/run.dayout.csv.partial"},
  };
  for (const Case& c : cases) {
    Site site;
    site.write("met_1yr.mtc", met_text());
    ASSERT_EQ(site.run().status, 0) << c.what;
    // The run is done; the met file is now named where the export writes.
    if (std::string(c.met_name) != "met_1yr.mtc") {
      fs::rename(site.path("met_1yr.mtc"), site.path(c.met_name));
      site.replace("met_1yr.mtc", c.met_name);
      site.write("run.ini", site.ini());
    } else {
      fs::create_hard_link(site.path("met_1yr.mtc"), site.path(c.link));
    }
    const pindor_test::RunResult r =
        export_test::run_export(std::string("run.ini ") + c.args + " 2>/dev/null", site.path(""));
    EXPECT_EQ(r.status, 1) << c.what << "\n" << r.output;
    EXPECT_NE(r.output.find(std::string("Error: ") + c.clash +
                            "; name another output file: nothing exported\n"),
              std::string::npos)
        << c.what << "\n"
        << r.output;
    const std::string met = std::string(c.link).empty() ? c.met_name : c.link;
    EXPECT_EQ(site.contents(met), met_text()) << c.what;
  }
}

// Found: a row whose epc.file was OUT/r1/run.stdout ran, and the batch then
// wrote the run's messages over the epc file (the run recorded ok). Now a
// row whose messages or warnings are one of its inputs, and a status or
// annual table that is an input of a run, are refused when the batch is
// planned: nothing is run or written.
TEST(ToolCampaign, BatchNeverWritesOverAnInputOfARun) {
  struct Case {
    const char* role;   // of the output the epc file is named as
    const char* input;  // where the epc file is put, in the workplace
    const char* lead;   // what the refusal starts with
  } cases[] = {
      {"run messages", "OUT/r1/run.stdout", "study.csv line 2: "},
      {"run warnings", "OUT/r1/run.stderr", "study.csv line 2: "},
      {"status table", "OUT/status.csv", ""},
      {"annual table", "OUT/annual.csv", ""},
  };
  for (const Case& c : cases) {
    batch_test::Workplace w;
    const std::string epc = w.read("site/enf.epc");
    fs::create_directories(fs::path(w.path(c.input)).parent_path());
    w.write(c.input, epc);
    w.write("study.csv", std::string("id,init,epc.file\nr1,site/run.ini,../") + c.input + "\n");
    const pindor_test::RunResult r = w.batch("study.csv --out OUT");
    EXPECT_EQ(r.status, 1) << c.role;
    EXPECT_EQ(
        w.err.rfind(std::string("Error: ") + c.lead + "the " + c.role + " " + w.path(c.input) +
                        " is the epc file " + w.path(c.input) + "; name another output file\n",
                    0),
        0U)
        << c.role << "\n"
        << w.err;
    EXPECT_NE(w.err.find("nothing was run"), std::string::npos) << c.role << "\n" << w.err;
    EXPECT_EQ(w.read(c.input), epc) << c.role;
  }
}

// Found: `--set epc.file=/dev/zero` (or met.file) grew by 150 MB/s without a
// message; a FIFO named as an init file (pindor, pindor-check), a manifest,
// an init file inside one, or pindor-met's input blocked for ever; a
// directory named as a manifest "has no header line". Now every input is
// looked at before it is opened, and whatever is not a regular file of a
// text input's size is refused with its name.
TEST(ToolCampaign, SpecialFilesAreRefusedByEveryProgram) {
  batch_test::Workplace w;
  ASSERT_EQ(mkfifo(w.path("fifo").c_str(), 0600), 0);
  // A sparse file one byte over the limit of a text input.
  {
    std::FILE* f = std::fopen(w.path("huge.mtc").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(ftruncate(fileno(f), static_cast<off_t>(pindor::kTextInputLimit + 1)), 0);
    std::fclose(f);
  }
  w.write("fifo_row.csv", "id,init\nr1,fifo\n");
  const std::string fifo = "it is a FIFO (named pipe), not a regular file";
  const std::string device = "it is a character device, not a regular file";
  const std::string huge =
      "it holds 268435457 bytes, more than the 268435456 (256 MiB) that a "
      "text input may hold";
  const std::string pindor = PINDOR_BINARY, check = PINDOR_CHECK_BINARY,
                    batch = PINDOR_BATCH_BINARY, met = PINDOR_MET_BINARY;
  const struct Case {
    const std::string* program;
    const char* args;  // run in the workplace's site/
    std::string said;  // on standard output or error
  } cases[] = {
      {&pindor, "run.ini --set epc.file=/dev/zero", "/dev/zero: " + device},
      {&pindor, "run.ini --set met.file=/dev/zero", "/dev/zero: " + device},
      {&pindor, "run.ini --set met.file=../huge.mtc", "../huge.mtc: " + huge},
      {&pindor, "../fifo", "../fifo: " + fifo},
      {&check, "../fifo", "../fifo: error: " + fifo},
      {&batch, "../fifo", "cannot read the manifest ../fifo: " + fifo},
      {&batch, "..", "cannot read the manifest ..: it is a directory, not a regular file"},
      {&batch, "../fifo_row.csv --out ../OUT", "cannot read the initialization file fifo: " + fifo},
      {&met, "silo /dev/zero", "cannot read /dev/zero: " + device},
      {&met, "daymet ../fifo", "cannot read ../fifo: " + fifo},
      {&met, "silo ../huge.mtc", "cannot read ../huge.mtc: " + huge},
  };
  for (const Case& c : cases) {
    // A regression would block or grow: the time limit ends it.
    const pindor_test::RunResult r = pindor_test::run_program(
        "/usr/bin/timeout", "20 " + *c.program + " " + c.args + " 2>&1", w.path("site"));
    EXPECT_EQ(r.status, 1) << *c.program << " " << c.args << "\n" << r.output;
    EXPECT_NE(r.output.find(c.said), std::string::npos) << *c.program << " " << c.args << "\n"
                                                        << r.output;
  }
}

// Found: under `ulimit -v 1000000`, pindor-met and pindor-batch ended with
// std::bad_alloc (exit 134). Now every program says "Error: out of memory"
// and exits 1; here on an input of 200 MB, within the limit of a text input,
// with 400 MB of address space. (The sanitizers' shadow memory needs more
// address space than that, so their builds leave this case out.)
TEST(ToolCampaign, OutOfMemoryIsAClearErrorInEveryProgram) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
#endif
#endif
  pindor_test::TempDir dir;
  {
    std::FILE* f = std::fopen((dir.path() / "big").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(ftruncate(fileno(f), off_t{200} << 20), 0);
    std::fclose(f);
  }
  for (const std::string& program :
       {std::string(PINDOR_BINARY), std::string(PINDOR_CHECK_BINARY),
        std::string(PINDOR_BATCH_BINARY), std::string(PINDOR_MET_BINARY) + " silo"}) {
    const pindor_test::RunResult r = pindor_test::run_program(
        "/bin/sh", "-c 'ulimit -v 400000; exec timeout 20 " + program + " big 2>&1'",
        dir.path().string());
    EXPECT_EQ(r.status, 1) << program << "\n" << r.output;
    EXPECT_EQ(r.output, "Error: out of memory\n") << program;
  }
}

// Found: a restart record whose second, eleventh or thirty-first value was
// -5 ran to exit 0, and random values in +-1000 gave a run that ended with
// a total carbon of about -1.3e6 kgC m-2. Now a state below zero is refused
// with its name and value (by pindor and by pindor-check), but for cpool,
// the carbon deficit that a run itself leaves below zero, and for rounding;
// so is a record of zeros.
TEST(ToolCampaign, ARestartRecordHoldsOnlyStatesThatARunWrites) {
  Site first;
  first.set("(flag) 1 = write restart file", "1");
  ASSERT_EQ(first.run().status, 0);
  const std::string record = first.contents("out/run_out.rst");
  ASSERT_EQ(record.size(), 584U);
  const auto with = [&](std::size_t value, double v) {
    std::string r = record;
    std::memcpy(r.data() + (value - 1) * sizeof v, &v, sizeof v);
    return r;
  };
  const std::string error = "Error in restart record from out/run_in.rst: ";
  const struct Case {
    const char* what;
    std::string content;
    std::string refusal;  // "" when the run goes on
  } cases[] = {
      {"snowpack -5", with(2, -5.0), error + "value 2 of 72 (snowpack) is -5, below zero\n"},
      {"livestemc_storage -5", with(11, -5.0),
       error + "value 11 of 72 (livestemc_storage) is -5, below zero\n"},
      {"soil3c -5", with(31, -5.0), error + "value 31 of 72 (soil3c) is -5, below zero\n"},
      {"sminn -1e-6", with(61, -1e-6), error + "value 61 of 72 (sminn) is -1e-06, below zero\n"},
      {"all zeros", std::string(584, '\0'), error + "every value is 0\n"},
      {"cpool -0.01, a deficit a run leaves", with(33, -0.01), ""},
      {"npool -1e-15, rounding", with(63, -1e-15), ""},
  };
  for (const Case& c : cases) {
    Site site;
    site.set("(flag) 1 = read restart file", "1");
    site.write("out/run_in.rst", c.content);
    const pindor_test::RunResult run = site.run("2>/dev/null");
    const pindor_test::RunResult check =
        pindor_test::run_program(PINDOR_CHECK_BINARY, "run.ini 2>/dev/null", site.path(""));
    if (c.refusal.empty()) {
      EXPECT_EQ(run.status, 0) << c.what << "\n" << run.output;
      EXPECT_NE(check.status, 1) << c.what << "\n" << check.output;
      continue;
    }
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_NE(run.output.find(c.refusal), std::string::npos) << c.what << "\n" << run.output;
    EXPECT_EQ(check.status, 1) << c.what;
    EXPECT_NE(check.output.find(c.refusal), std::string::npos) << c.what << "\n" << check.output;
  }
}

// Found: time.simyears=-1 ran to exit 0 (an empty run recorded complete),
// and epc.leaf_cn=0x1p3 was read as 8. Now a negative number of years is
// refused with its line, and a hexadecimal value set by name is refused (in
// the files, the readers take what the C library's %lf takes, hexadecimal
// included, as specified).
TEST(ToolCampaign, NegativeYearsAndHexadecimalSettingsAreRefused) {
  const struct Case {
    const char* set;
    std::string said;  // on standard output or error
  } cases[] = {
      {"time.simyears=-1",
       "Error: run.ini, line 15: -1 simulation years; a run has 0 or more: time_init()\n"},
      {"epc.leaf_cn=0x1p3",
       "Error: epc.leaf_cn takes a decimal number (kgC kgN-1), not the hexadecimal \"0x1p3\"\n"},
  };
  for (const Case& c : cases) {
    Site site;
    const pindor_test::RunResult r = site.run(std::string("--set ") + c.set + " 2>&1");
    EXPECT_EQ(r.status, 1) << c.set;
    EXPECT_NE(r.output.find(c.said), std::string::npos) << c.set << "\n" << r.output;
    EXPECT_FALSE(site.exists("out/run.run.json")) << c.set;
  }
}

// Found: a UTF-8 byte-order mark was taken by the init and met readers and
// refused by the epc and CO2 readers, whose message showed the mark
// invisibly (line 1 holds "\xEF\xBB\xBFECOPHYS"). Now every text reader skips
// it: a run of files that start with one equals the run of the same files
// without it, byte for byte.
TEST(ToolCampaign, EveryTextReaderSkipsAByteOrderMark) {
  const std::string mark = "\xEF\xBB\xBF";
  auto files_of = [](Site& site) {
    site.set("(flag) 0=constant 1=vary with file", "1");
    site.set("(flag) do a ramped N-deposition run?", "1");
    site.replace("ndep/none.txt", "ndep.txt");
    site.write("co2.txt", "1925 380.0\n1926 382.0\n");
    site.write("ndep.txt", "1925 0.0008\n1926 0.0009\n");
  };
  Site plain;
  files_of(plain);
  const pindor_test::RunResult expected = plain.run("2>/dev/null");
  ASSERT_EQ(expected.status, 0) << expected.output;
  for (const char* name : {"run.ini", "enf.epc", "met_1yr.mtc", "co2.txt", "ndep.txt"}) {
    Site marked;
    files_of(marked);
    if (std::string(name) == "run.ini")
      marked.ini() = mark + marked.ini();
    else
      marked.write(name, mark + marked.contents(name));
    const pindor_test::RunResult r = marked.run("2>/dev/null");
    EXPECT_EQ(r.status, 0) << name << "\n" << r.output;
    EXPECT_EQ(r.output, expected.output) << name;
    for (const char* out : {"out/run.dayout", "out/run.annout", "out/run_ann.txt"})
      EXPECT_EQ(marked.contents(out), plain.contents(out)) << name << ": " << out;
  }
}

// Found: when P.stdout could not be written, the status said "cannot write
// the run's messages beside ..." without the cause, and the model's own
// error was lost. Now the status names the file, the system's reason and
// the run's error.
TEST(ToolCampaign, TheStatusKeepsTheModelsErrorAndWhyItsMessagesWereNotWritten) {
  batch_test::Workplace w;
  w.write("study.csv", "id,init,epc.sla_ratio\nr1,site/run.ini,0\n");
  fs::create_directories(w.path("OUT/r1/run.stdout"));  // in the way of the file
  EXPECT_EQ(w.batch("study.csv --out OUT").status, 1);
  const std::string status = w.read("OUT/status.csv");
  EXPECT_NE(
      status.find("\"Error: cannot write " + w.path("OUT/r1/run.stdout") +
                  ": Is a directory (the run: Error in check_carbon_balance() from pindor())\""),
      std::string::npos)
      << status;
}

// Found: refusals repeated a 10 MB value in full, and a NUL in a manifest
// id cut the message short. Now a value quoted in an explanation is cut at
// 80 characters with "…", its control characters shown as \xNN.
TEST(ToolCampaign, QuotedValuesAreCutAndTheirControlCharactersShown) {
  Site site;
  const pindor_test::RunResult huge =
      site.run("--set epc.leaf_cn=" + std::string(100'000, '7') + "x 2>&1");
  EXPECT_EQ(huge.status, 1);
  EXPECT_EQ(huge.output, "Error: epc.leaf_cn takes a finite number (kgC kgN-1), not \"" +
                             std::string(80, '7') + "…\"\n");

  batch_test::Workplace w;
  w.write("study.csv", std::string("id,init\nr\0x,site/run.ini\n", 23));
  EXPECT_EQ(w.batch("study.csv --out OUT").status, 1);
  EXPECT_NE(w.err.find("column id: \"r\\x00x\" cannot name a directory: an id holds letters"),
            std::string::npos)
      << w.err;
}
