/* The C interface, used from C: the bundled examples run in memory through
 * pindor_c.h give the bytes the command line wrote (test_capi.sh runs it in
 * the directory DIR beside those files); failures come back as statuses and
 * messages; runs of the same inputs in several threads at once agree. */
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "pindor/pindor_c.h"

/* Checks do not abort on failure: each one adds to this count and the test goes on, and main turns
   the total into the exit status. It is a plain int without a lock, so the thread function
   run_thread makes no checks and leaves them to the main thread. */
static int failures = 0;
/* Set once by main before the first test, because slurp and read_inputs both resolve their names
   against it. */
static const char* dir = NULL;

/* The do-while wrapper makes the expansion a single statement, so FAIL followed by a semicolon can
   stand in an unbraced if-else, as in same_as_file. */
#define FAIL(...)                                   \
  do {                                              \
    failures++;                                     \
    fprintf(stderr, "%s:%d: ", __FILE__, __LINE__); \
    fprintf(stderr, __VA_ARGS__);                   \
    fputc('\n', stderr);                            \
  } while (0)
/* The condition is evaluated once, and the message arguments are evaluated only when it is false.
   A call with a needed side effect therefore belongs in the condition, not among the message
   arguments. */
#define CHECK(cond, ...) \
  do {                   \
    if (!(cond))         \
      FAIL(__VA_ARGS__); \
  } while (0)

/* The whole file DIR/name, NUL-terminated (NULL when it cannot be read). */
static char* slurp(const char* name, size_t* size) {
  char path[4096];
  snprintf(path, sizeof path, "%s/%s", dir, name);
  FILE* f = fopen(path, "rb");
  if (f == NULL)
    return NULL;
  /* The capacity starts at 65536 bytes and leaves out the terminator, so every allocation asks for
     one byte more than cap. */
  size_t cap = 1 << 16, n = 0, got;
  char* data = malloc(cap + 1);
  while (data != NULL && (got = fread(data + n, 1, cap - n, f)) > 0) {
    n += got;
    /* A full buffer has to grow before the next pass: with n equal to cap, fread would be asked
       for 0 bytes, return 0 and end the loop as if the file were finished. A file of 65536 bytes
       or more moves to a capacity of 131072 here. */
    if (n == cap) {
      char* more = realloc(data, 2 * cap + 1);
      /* A failed realloc leaves the old block allocated, so it is freed here; data then becomes
         NULL, which ends the loop and is what the caller receives. */
      if (more == NULL)
        free(data);
      data = more;
      cap *= 2;
    }
  }
  fclose(f);
  if (data != NULL)
    data[n] = '\0';
  *size = n;
  /* The caller frees the buffer. The size is passed separately because binary files may contain
     NUL bytes. */
  return data;
}

/* got equals the bytes of the file name, or the first difference is named;
 * width 4 counts the difference in float32 values of records of ncodes. */
static void same_as_file(const char* what, const void* got, size_t ngot, const char* name,
                         size_t ncodes) {
  size_t n = 0;
  char* want = slurp(name, &n);
  CHECK(want != NULL, "%s: %s/%s cannot be read", what, dir, name);
  if (want == NULL)
    return;
  const unsigned char* g = got;
  /* Stops at the first differing byte or at the end of the shorter side, so a file that is merely
     a prefix of the other is reported at the shorter length. */
  size_t i = 0;
  while (i < n && i < ngot && g[i] == (unsigned char)want[i]) i++;
  if (i < n || i < ngot) {
    /* Record and column count from 0. With 2 codes, a difference at byte 13 is value 13 / 4 = 3,
       hence record 3 / 2 = 1 and column 3 % 2 = 1. */
    if (ncodes > 0)
      FAIL("%s differs from %s (%zu and %zu bytes) first at record %zu, column %zu", what, name,
           ngot, n, i / 4 / ncodes, i / 4 % ncodes);
    else
      FAIL("%s differs from %s (%zu and %zu bytes) first at byte %zu", what, name, ngot, n, i);
  }
  free(want);
}

/* Falls back to an empty string after counting the failure, so callers can pass the result
   straight to a %s format. */
static const char* get(pindor_inputs* in, const char* name) {
  const char* value = NULL;
  CHECK(pindor_inputs_get(in, name, &value) == PINDOR_OK, "%s", pindor_inputs_message(in));
  return value != NULL ? value : "";
}

/* Applies the first n name and value pairs on top of the file init; with n of 0 the two arrays go
   unused and may be NULL. The caller frees the inputs. */
static pindor_inputs* read_inputs(const char* init, const char* const* names,
                                  const char* const* values, size_t n) {
  pindor_inputs* in = NULL;
  const int status = pindor_inputs_read(init, dir, names, values, n, &in);
  CHECK(status == PINDOR_OK, "%s: %s", init, pindor_inputs_message(in));
  return in;
}

/* The run of in, in memory, equals the files and standard output that the
 * command line wrote for it (its standard output in outputs/NAME.stdout). */
static pindor_result* same_as_command_line(pindor_inputs* in, const char* name) {
  /* The result is handed to the caller, who frees it. The inputs must still be alive here, since
     the file names to compare with are looked up in them. */
  pindor_result* r = NULL;
  CHECK(pindor_run(in, NULL, &r) == PINDOR_OK, "%s: %s", name, pindor_result_error(r));
  CHECK(pindor_result_status(r) == 0, "%s", name);
  char prefix[1024], file[1100];
  snprintf(prefix, sizeof prefix, "%s", get(in, "output.prefix"));
  /* Indexed by the output number k below, so the order has to follow the PINDOR_ output constants
     from daily to annual. */
  static const char* const kSuffixes[] = {".dayout", ".monavgout", ".annavgout", ".annout"};
  for (int k = PINDOR_DAILY; k <= PINDOR_ANNUAL; k++) {
    const int* codes;
    const float* values;
    size_t ncodes, nvalues;
    /* An output the run did not produce is skipped without a failure, so this function does not
       notice one that is missing. */
    if (pindor_result_output(r, k, &codes, &ncodes, &values, &nvalues) != PINDOR_OK)
      continue;
    snprintf(file, sizeof file, "%s%s", prefix, kSuffixes[k]);
    /* nvalues counts single floats over all records, not records, so the byte length needs no
       factor of ncodes. */
    same_as_file(name, values, nvalues * sizeof(float), file, ncodes);
  }
  const char* text = pindor_result_annual_text(r);
  if (text[0] != '\0') {
    snprintf(file, sizeof file, "%s_ann.txt", prefix);
    same_as_file(name, text, strlen(text), file, 0);
  }
  snprintf(file, sizeof file, "outputs/%s.stdout", name);
  same_as_file(name, pindor_result_messages(r), strlen(pindor_result_messages(r)), file, 0);
  const unsigned char* record;
  size_t size;
  if (pindor_result_restart(r, &record, &size) == PINDOR_OK)
    same_as_file(name, record, size, get(in, "restart.output_file"), 0);
  return r;
}

static void examples_equal_the_command_line(void) {
  const char* const names[] = {"epc.leaf_cn", "output.prefix"};
  const char* const values[] = {"30", "outputs/dbf_set"};
  /* The settings field says how many of the pairs above apply. With 0 the file runs as it stands;
     the last case takes both, so dbf_oakridge.ini runs a second time with another leaf_cn and its
     own output prefix. */
  struct {
    const char* init;
    const char* name;
    size_t settings;
  } cases[] = {{"c3grass_hamilton.ini", "c3grass_hamilton", 0},
               {"dbf_oakridge.ini", "dbf_oakridge", 0},
               {"dbf_oakridge.ini", "dbf_set", 2}};
  for (size_t c = 0; c < sizeof cases / sizeof cases[0]; c++) {
    pindor_inputs* in = read_inputs(cases[c].init, names, values, cases[c].settings);
    pindor_result_free(same_as_command_line(in, cases[c].name));
    pindor_inputs_free(in);
  }

  /* The spinup's restart record, handed over in memory, starts the
   * transient run as the file did. */
  pindor_inputs* spinup = read_inputs("enf_oakridge_spinup.ini", NULL, NULL, 0);
  pindor_result* r = same_as_command_line(spinup, "enf_oakridge_spinup");
  int is_spinup = 0, years = 0;
  double trend = 0.0;
  pindor_result_spinup(r, &is_spinup, &years, &trend);
  CHECK(is_spinup == 1 && years > 0, "spinup %d, %d years", is_spinup, years);
  /* The record is obtained from r, so r is freed only after the transient run that starts from it. */
  const unsigned char* record;
  size_t size;
  CHECK(pindor_result_restart(r, &record, &size) == PINDOR_OK, "no restart record");
  pindor_inputs* transient = read_inputs("enf_oakridge_transient.ini", NULL, NULL, 0);
  /* Replaces the restart path given in the ini file, so that a match with the command line speaks
     for the record set in memory and not for that file. */
  pindor_inputs_set(transient, "restart.input_file", "outputs/none.rst");
  CHECK(pindor_inputs_set_restart(transient, record, size) == PINDOR_OK, "%s",
        pindor_inputs_message(transient));
  pindor_result_free(same_as_command_line(transient, "enf_oakridge_transient"));
  pindor_result_free(r);
  pindor_inputs_free(transient);
  pindor_inputs_free(spinup);
}

/* The met days read back and set as columns, and the CO2 series given as
 * values, run as the files do. */
static void met_days_and_series_from_arrays(void) {
  pindor_inputs* in = read_inputs("c3grass_hamilton.ini", NULL, NULL, 0);
  size_t days = 0;
  CHECK(pindor_inputs_met_days(in, &days) == PINDOR_OK, "%s", pindor_inputs_message(in));
  /* 5 years of 365 rows make 1825 days; leap days have no row, although the first year is 2020. */
  CHECK(days == 5 * 365, "%zu days", days);
  /* The columns by the names and types of the met table, in its order: the
   * order of pindor_inputs_set_met_days's arguments. */
  const int* whole[2] = {NULL, NULL};
  /* Two whole and seven real columns make up the nine that the count below requires; a new column
     in the table means changing these sizes and the call to pindor_inputs_set_met_days. */
  const double* real[7] = {NULL};
  size_t nwhole = 0, nreal = 0;
  CHECK(pindor_met_column_count() == 9, "%zu met columns", pindor_met_column_count());
  for (size_t c = 0; c < pindor_met_column_count(); c++) {
    const char* name = pindor_met_column_text(c, "name");
    const int is_int = strcmp(pindor_met_column_text(c, "type"), "int") == 0;
    /* The bounds are tested before the index is advanced, so a surplus column of either type
       yields PINDOR_FAILED and a counted failure instead of a write past the arrays. */
    const int status = is_int && nwhole < 2   ? pindor_inputs_met_int(in, name, &whole[nwhole++])
                       : !is_int && nreal < 7 ? pindor_inputs_met_real(in, name, &real[nreal++])
                                              : PINDOR_FAILED;
    CHECK(status == PINDOR_OK, "%s", name);
  }
  const int* year = whole[0];
  const int* yday = whole[1];
  /* These two refused calls are given the address of real[0], which is used again below: they must
     leave it unchanged for pindor_inputs_set_met_days to receive the first real column. */
  CHECK(pindor_inputs_met_real(in, "rain", &real[0]) == PINDOR_BAD_ARGUMENT, "an unknown column");
  CHECK(pindor_inputs_met_real(in, "year", &real[0]) == PINDOR_BAD_ARGUMENT, "a whole column");
  /* Index 364 is the last day of the first year, and days of the year count from 1. */
  CHECK(year != NULL && yday != NULL && year[0] == 2020 && yday[364] == 365, "year and yday");

  pindor_inputs* arrays = NULL;
  CHECK(pindor_inputs_copy(in, &arrays) == PINDOR_OK, "copy");
  CHECK(pindor_inputs_set(arrays, "met.file", "met/none.mtc") == PINDOR_OK, "%s",
        pindor_inputs_message(arrays));
  /* The column pointers were obtained from in, which stays alive until the run of the copy is
     over. */
  CHECK(pindor_inputs_set_met_days(arrays, days, year, yday, real[0], real[1], real[2], real[3],
                                   real[4], real[5], real[6]) == PINDOR_OK,
        "%s", pindor_inputs_message(arrays));
  size_t nco2 = 0;
  char* text = slurp(get(in, "co2.file"), &nco2);
  double ppm[50];
  size_t years = 0;
  /* Takes the number after the first space of each line, so every line needs one: "2020 414.5"
     gives 414.5, as strtod skips the leading blank. The loop stops at 50 values, the size of ppm. */
  for (char* line = strtok(text, "\n"); line != NULL && years < 50; line = strtok(NULL, "\n"))
    ppm[years++] = strtod(strchr(line, ' '), NULL);
  free(text);
  CHECK(pindor_inputs_set(arrays, "co2.file", "co2/none.txt") == PINDOR_OK, "%s",
        pindor_inputs_message(arrays));
  CHECK(pindor_inputs_set_co2(arrays, ppm, years) == PINDOR_OK, "%s",
        pindor_inputs_message(arrays));
  pindor_result_free(same_as_command_line(arrays, "c3grass_hamilton"));
  pindor_inputs_free(arrays);
  pindor_inputs_free(in);
}

/* What the options choose, and the refusals of those the inputs cannot take. */
static void options_choose_the_outputs(void) {
  pindor_inputs* in = read_inputs("c3grass_hamilton.ini", NULL, NULL, 0);
  pindor_options* opt = NULL;
  CHECK(pindor_options_new(&opt) == PINDOR_OK, "options");
  /* Deliberately not in ascending order: the check of got below requires the columns in the order
     asked for. */
  const int codes[] = {20, 3};
  pindor_options_set_output(opt, PINDOR_DAILY, 0);
  pindor_options_set_output(opt, PINDOR_ANNUAL, 1);
  pindor_options_set_codes(opt, PINDOR_ANNUAL_CODES, codes, 2);
  CHECK(pindor_options_set_output(opt, 4, 1) == PINDOR_BAD_ARGUMENT, "output 4");
  pindor_result* r = NULL;
  CHECK(pindor_run(in, opt, &r) == PINDOR_OK, "%s", pindor_result_error(r));
  const int* got;
  const float* values;
  size_t ncodes, nvalues;
  /* An output that is switched off gives PINDOR_FAILED, whereas an output number that does not
     exist, such as 7 below, gives PINDOR_BAD_ARGUMENT. */
  CHECK(pindor_result_output(r, PINDOR_DAILY, &got, &ncodes, &values, &nvalues) == PINDOR_FAILED,
        "the daily output is off");
  CHECK(pindor_result_output(r, PINDOR_ANNUAL, &got, &ncodes, &values, &nvalues) == PINDOR_OK,
        "the annual output is on");
  /* 50 annual records of 2 codes give 100 values. */
  CHECK(ncodes == 2 && got[0] == 20 && got[1] == 3 && nvalues == 2 * 50, "%zu codes, %zu values",
        ncodes, nvalues);
  CHECK(pindor_result_output(r, 7, &got, &ncodes, &values, &nvalues) == PINDOR_BAD_ARGUMENT,
        "output 7");
  pindor_result_free(r);

  /* A code the table lacks is refused before the run. */
  const int bad[] = {20, 99999};
  pindor_options_set_codes(opt, PINDOR_ANNUAL_CODES, bad, 2);
  CHECK(pindor_run(in, opt, &r) == PINDOR_FAILED, "code 99999");
  CHECK(strstr(pindor_result_error(r), "99999") != NULL, "%s", pindor_result_error(r));
  /* A failed run also hands back a result, which carries the error text and has to be freed like
     any other. */
  pindor_result_free(r);
  pindor_options_free(opt);
  pindor_inputs_free(in);
}

/* Failures are statuses and messages, and the next call succeeds. */
static void failures_are_statuses(void) {
  pindor_inputs* in = read_inputs("c3grass_hamilton.ini", NULL, NULL, 0);
  CHECK(pindor_inputs_set(in, "epc.leaf_cm", "30") == PINDOR_FAILED, "an unknown name");
  /* The message for the misspelt name must mention the existing name epc.leaf_cn. */
  CHECK(strstr(pindor_inputs_message(in), "epc.leaf_cn") != NULL, "%s", pindor_inputs_message(in));
  CHECK(pindor_inputs_set(in, "time.nsimyears", "ten") == PINDOR_FAILED, "a word for an int");
  CHECK(pindor_inputs_set_restart(in, (const unsigned char*)"short", 5) == PINDOR_FAILED,
        "a short restart record");

  pindor_inputs* missing = NULL;
  /* The bad path goes into a copy, so that in can still show, further down, that a good run
     succeeds after the refused settings and the failed run. */
  pindor_inputs_copy(in, &missing);
  pindor_inputs_set(missing, "met.file", "met/missing.mtc");
  pindor_result* r = NULL;
  CHECK(pindor_run(missing, NULL, &r) == PINDOR_FAILED, "a missing met file");
  CHECK(pindor_result_status(r) == 1, "status");
  CHECK(strstr(pindor_result_error(r), "met/missing.mtc") != NULL, "%s", pindor_result_error(r));
  /* The messages of this run must consist of the error text and nothing else. */
  CHECK(strcmp(pindor_result_error(r), pindor_result_messages(r)) == 0, "%s",
        pindor_result_error(r));
  pindor_result_free(r);
  pindor_inputs_free(missing);
  CHECK(pindor_run(in, NULL, &r) == PINDOR_OK, "%s", pindor_result_error(r));
  pindor_result_free(r);

  pindor_inputs* none = NULL;
  CHECK(pindor_inputs_read("c3grass_hamilton.ini", dir, (const char* const[]){"epc.none"},
                           (const char* const[]){"1"}, 1, &none) == PINDOR_FAILED,
        "an unknown setting");
  /* A failed read still gives an inputs object, because that is where its message is kept; it must
     be freed too. */
  CHECK(none != NULL && pindor_inputs_message(none)[0] != '\0', "no message");
  pindor_inputs_free(none);
  CHECK(pindor_run(NULL, NULL, &r) == PINDOR_BAD_ARGUMENT, "no inputs");
  pindor_result_free(r);
  pindor_inputs_free(in);
}

/* One per thread: the inputs are shared and const, while each thread writes its own result, which
   the main thread reads after the join. */
struct thread_run {
  const pindor_inputs* in;
  pindor_result* result;
};

static void* run_thread(void* arg) {
  struct thread_run* t = arg;
  pindor_run(t->in, NULL, &t->result);
  return NULL;
}

/* Four threads running the same inputs at once get the run made alone. */
static void runs_in_threads_agree(void) {
  pindor_inputs* in = read_inputs("dbf_oakridge.ini", NULL, NULL, 0);
  pindor_result* alone = NULL;
  pindor_run(in, NULL, &alone);
  struct thread_run t[4];
  pthread_t threads[4];
  for (int i = 0; i < 4; i++) {
    /* Each thread gets the address of its own element. The array lives on this stack frame, which
       is sound because all four threads are joined before the function returns. */
    t[i] = (struct thread_run){in, NULL};
    pthread_create(&threads[i], NULL, run_thread, &t[i]);
  }
  for (int i = 0; i < 4; i++) {
    pthread_join(threads[i], NULL);
    for (int k = PINDOR_DAILY; k <= PINDOR_ANNUAL; k++) {
      const int *c1, *c2;
      const float *v1, *v2;
      size_t n1, n2, m1, m2;
      pindor_result_output(alone, k, &c1, &n1, &v1, &m1);
      pindor_result_output(t[i].result, k, &c2, &n2, &v2, &m2);
      /* Comparing bytes asks for more than equal numbers: 0.0 and -0.0 would differ, while
         identical NaN patterns agree. The test for 0 values keeps memcmp away from an output that
         has none. */
      CHECK(m1 == m2 && (m1 == 0 || memcmp(v1, v2, m1 * sizeof(float)) == 0),
            "thread %d, output %d", i, k);
    }
    pindor_result_free(t[i].result);
  }
  pindor_result_free(alone);
  pindor_inputs_free(in);
}

static void tables(void) {
  CHECK(pindor_parameter_count() >= 100, "%zu parameters", pindor_parameter_count());
  CHECK(strcmp(pindor_parameter_text(0, "name"), "met.file") == 0, "%s",
        pindor_parameter_text(0, "name"));
  CHECK(pindor_parameter_text(0, "colour") == NULL, "an unknown field");
  CHECK(pindor_parameter_text(pindor_parameter_count(), "name") == NULL, "past the end");
  double v = 0.0;
  /* Column 8 is the last of the nine met columns, day length in seconds, so its upper limit is the
     86400 s of a full day. */
  CHECK(pindor_met_column_number(8, "warn_max", &v) == PINDOR_OK && v == 86400.0, "dayl %g", v);
  /* A limit the table does not give is reported through the status, not through a special number
     in v. */
  CHECK(pindor_met_column_number(8, "warn_min", &v) == PINDOR_FAILED, "dayl has no lower limit");
  CHECK(pindor_met_column_number(0, "used", &v) == PINDOR_OK && v == 0.0, "year is not used");
  CHECK(strcmp(pindor_met_column_text(5, "unit"), "cm") == 0, "the unit of prcp");
  CHECK(pindor_met_column_text(9, "name") == NULL && pindor_met_column_text(0, "colour") == NULL,
        "past the end, an unknown field");
  /* Looks up the table index of code 20, since the label and text functions take an index and not
     a code. */
  size_t i = 0;
  while (i < pindor_output_count() && pindor_output_code(i) != 20) i++;
  char label[8];
  /* The return value is the full length of the name even when the buffer is too small: a
     12-character field would return 12 and leave its first 7 characters and a NUL in label. */
  CHECK(pindor_output_label(i, label, sizeof label) == strlen(pindor_output_text(i, "field")),
        "the label of code 20");
  CHECK(strncmp(label, pindor_output_text(i, "field"), sizeof label - 1) == 0, "%s", label);
  CHECK(pindor_version()[0] != '\0', "a version");
}

int main(int argc, char** argv) {
  /* Exit status 2 means wrong usage, 1 failed checks and 0 success. */
  if (argc != 2) {
    fprintf(stderr, "usage: capi_test DIR (the bundled examples, run by pindor in DIR)\n");
    return 2;
  }
  dir = argv[1];
  examples_equal_the_command_line();
  met_days_and_series_from_arrays();
  options_choose_the_outputs();
  failures_are_statuses();
  runs_in_threads_agree();
  tables();
  if (failures > 0)
    fprintf(stderr, "%d checks failed\n", failures);
  return failures > 0 ? 1 : 0;
}
