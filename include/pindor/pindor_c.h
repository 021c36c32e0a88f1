/* The C interface of Pindor: the run API of pindor.h for hosts that speak C
 * (R's .Call, Julia's ccall, Fortran's bind(C), Python's ctypes).
 *
 *   pindor_inputs* in = NULL;
 *   if (pindor_inputs_read("run.ini", NULL, NULL, NULL, 0, &in) != PINDOR_OK)
 *     fprintf(stderr, "%s\n", pindor_inputs_message(in));
 *   pindor_inputs_set(in, "epc.leaf_cn", "30");
 *   pindor_result* r = NULL;
 *   if (pindor_run(in, NULL, &r) != PINDOR_OK)
 *     fprintf(stderr, "%s", pindor_result_error(r));
 *   pindor_result_free(r);
 *   pindor_inputs_free(in);
 *
 * Every object is an opaque handle that the caller frees with its _free
 * function (NULL is accepted there). A function that can fail returns a
 * status, PINDOR_OK on success, and leaves the reason in the handle it acts
 * on (pindor_inputs_message, pindor_result_error): a function that creates a
 * handle creates it even when it fails, so that the reason can be read, and
 * sets it to NULL only when there was no memory for it. Nothing is thrown
 * out of these functions, nothing is printed and nothing ends the process.
 *
 * Threads: a handle is used by one thread at a time, except that pindor_run
 * only reads its inputs and options, so many threads may run the same inputs
 * at once. There is no state shared between handles. Texts are UTF-8 (or the
 * bytes of the files as read) and NUL-terminated; a pointer given out by a
 * handle stays valid until the handle is changed or freed. */
#ifndef PINDOR_PINDOR_C_H
#define PINDOR_PINDOR_C_H

#include <stddef.h>

#include "pindor_api.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Statuses. */
enum {
  PINDOR_OK = 0,          /* done */
  PINDOR_FAILED = 1,      /* refused or failed: the handle's message says why */
  PINDOR_NO_MEMORY = 2,   /* memory ran out (the handle's message may be empty) */
  PINDOR_BAD_ARGUMENT = 3 /* a null pointer or an unknown output, list or field */
};

/* The four binary outputs of a run. */
enum {
  PINDOR_DAILY = 0,           /* one record per day */
  PINDOR_MONTHLY_AVERAGE = 1, /* the mean of each month's days */
  PINDOR_ANNUAL_AVERAGE = 2,  /* the mean of each year's days */
  PINDOR_ANNUAL = 3           /* the values at the end of each year */
};

/* The two code lists of a run: the daily one (of the daily, monthly-average
 * and annual-average outputs) and the annual one. */
enum { PINDOR_DAILY_CODES = 0, PINDOR_ANNUAL_CODES = 1 };

typedef struct pindor_inputs pindor_inputs;
typedef struct pindor_options pindor_options;
typedef struct pindor_result pindor_result;

/* The project's version, e.g. "0.3.0". */
PINDOR_API const char* pindor_version(void);

/* ---- Inputs ---- */

/* Reads the initialization file init (relative to base_dir, as are the file
 * names inside it; NULL or "" for the current directory) and the epc file it
 * names, then applies count settings (names[i] = values[i], as --set takes
 * them) in order. *out is always a new handle (NULL only for
 * PINDOR_NO_MEMORY); on PINDOR_FAILED its message says why. An init file
 * that cannot be read is no failure here: the run reports it. */
PINDOR_API int pindor_inputs_read(const char* init, const char* base_dir, const char* const* names,
                                  const char* const* values, size_t count, pindor_inputs** out);
/* A copy of the inputs, changed without changing them. */
PINDOR_API int pindor_inputs_copy(const pindor_inputs* in, pindor_inputs** out);
PINDOR_API void pindor_inputs_free(pindor_inputs* in);
/* The reason the last failed call on the handle gave, "" for none. */
PINDOR_API const char* pindor_inputs_message(const pindor_inputs* in);

/* A parameter's value by its table name, as text: the value word of its line
 * as written (a code list as its codes joined by ","), valid until the next
 * pindor_inputs_get on the handle. */
PINDOR_API int pindor_inputs_get(pindor_inputs* in, const char* name, const char** value);
/* Sets a parameter as --set does (the value checked by its type). */
PINDOR_API int pindor_inputs_set(pindor_inputs* in, const char* name, const char* value);
/* Sets a number parameter to value, written as the shortest text that reads
 * back to the same double. */
PINDOR_API int pindor_inputs_set_number(pindor_inputs* in, const char* name, double value);
/* Every parameter the files hold, in table order: *count of them, read with
 * pindor_inputs_parameter (i from 0) until the handle changes. */
PINDOR_API int pindor_inputs_parameters(pindor_inputs* in, size_t* count);
PINDOR_API int pindor_inputs_parameter(const pindor_inputs* in, size_t i, const char** name,
                                       const char** value);

/* The daily weather the run uses: the days set, or otherwise those of the met
 * file (read now). *days of them, each column read with pindor_inputs_met_int
 * ("year", "yday") or pindor_inputs_met_real ("tmax", "tmin", "tday",
 * "prcp", "vpd", "swavgfd", "dayl"; pindor_met_column_text lists them) until
 * the handle changes. */
PINDOR_API int pindor_inputs_met_days(pindor_inputs* in, size_t* days);
PINDOR_API int pindor_inputs_met_int(const pindor_inputs* in, const char* column,
                                     const int** values);
PINDOR_API int pindor_inputs_met_real(const pindor_inputs* in, const char* column,
                                      const double** values);
/* The daily weather from columns instead of the met file (which is then not
 * read), each of days values (the columns of a met file's line, in its
 * units: deg C, cm, Pa, W m-2, s); at least time.metyears x 365 days. */
PINDOR_API int pindor_inputs_set_met_days(pindor_inputs* in, size_t days, const int* year,
                                          const int* yday, const double* tmax, const double* tmin,
                                          const double* tday, const double* prcp, const double* vpd,
                                          const double* swavgfd, const double* dayl);
/* One value per simulated year instead of the annual files (ppm; kgN m-2
 * yr-1); each switches its flag on (co2.varco2, ndep.doramp). */
PINDOR_API int pindor_inputs_set_co2(pindor_inputs* in, const double* ppm, size_t years);
PINDOR_API int pindor_inputs_set_ndep(pindor_inputs* in, const double* kgn_m2_yr, size_t years);
/* A restart record (as a run writes it) to start from instead of the input
 * restart file; switches restart.read_restart on. */
PINDOR_API int pindor_inputs_set_restart(pindor_inputs* in, const unsigned char* record,
                                         size_t size);

/* ---- Options of a run ---- */

/* Options as the defaults: the outputs as the init file has them, in memory
 * only (no file written), warnings on. */
PINDOR_API int pindor_options_new(pindor_options** out);
PINDOR_API void pindor_options_free(pindor_options* opt);
/* An output (PINDOR_DAILY ...) switched on (1), off (0) or left as the init
 * file has it (-1). */
PINDOR_API int pindor_options_set_output(pindor_options* opt, int output, int on);
/* A code list (PINDOR_DAILY_CODES, PINDOR_ANNUAL_CODES) in place of the init
 * file's; codes NULL leaves it as the file has it. */
PINDOR_API int pindor_options_set_codes(pindor_options* opt, int list, const int* codes,
                                        size_t count);
/* Writes the output files, the restart file and the run record as the command
 * line does (1), or not (0); the outputs are in the result either way. */
PINDOR_API int pindor_options_set_files(pindor_options* opt, int write_files);
/* The run's warnings given (1) or silenced (0). */
PINDOR_API int pindor_options_set_warnings(pindor_options* opt, int on);

/* ---- A run ---- */

/* Runs the inputs with the options (NULL: the defaults). *out is always a new
 * result (NULL only for PINDOR_NO_MEMORY): PINDOR_OK for a complete run,
 * PINDOR_FAILED for a run that failed or options the inputs refuse, the
 * reason in pindor_result_error. */
PINDOR_API int pindor_run(const pindor_inputs* in, const pindor_options* opt, pindor_result** out);
PINDOR_API void pindor_result_free(pindor_result* r);

/* 0 for a complete run, 1 for a failure. */
PINDOR_API int pindor_result_status(const pindor_result* r);
/* Why the run failed (the model's messages, or the refusal of the options),
 * "" for a complete run. */
PINDOR_API const char* pindor_result_error(const pindor_result* r);
/* The model's messages, as the command line prints them on standard output,
 * and its warnings and explanations, as it prints them on standard error. */
PINDOR_API const char* pindor_result_messages(const pindor_result* r);
PINDOR_API const char* pindor_result_warnings(const pindor_result* r);
/* An output's codes and float32 values, record after record, as its file
 * holds them: PINDOR_OK when the run made it, PINDOR_FAILED (and NULL, 0)
 * when it is off. */
PINDOR_API int pindor_result_output(const pindor_result* r, int output, const int** codes,
                                    size_t* ncodes, const float** values, size_t* nvalues);
/* The annual text file's lines ("" when off) and the run record (JSON). */
PINDOR_API const char* pindor_result_annual_text(const pindor_result* r);
PINDOR_API const char* pindor_result_run_record(const pindor_result* r);
/* The restart record the run wrote (NULL, 0 when it wrote none). */
PINDOR_API int pindor_result_restart(const pindor_result* r, const unsigned char** record,
                                     size_t* size);
/* Whether the run was a spinup, the years it ran and the trend at which it
 * stopped (0, 0, 0 for a normal run). */
PINDOR_API int pindor_result_spinup(const pindor_result* r, int* spinup, int* years, double* trend);

/* ---- The tables ---- */

/* The parameters by which inputs are named. Texts: "name", "file" ("init",
 * "epc"), "block", "type", "unit", "meaning", "limits", "range_note",
 * "sources", "read_when" (NULL when always read); numbers: "position", "min",
 * "max" (the plausible range; PINDOR_FAILED when unbounded). */
PINDOR_API size_t pindor_parameter_count(void);
PINDOR_API const char* pindor_parameter_text(size_t i, const char* field);
PINDOR_API int pindor_parameter_number(size_t i, const char* field, double* value);

/* The columns of a met file's day line, in its order, as the met days hold
 * them. Texts: "name", "type" ("int", read with pindor_inputs_met_int, or
 * "double", with pindor_inputs_met_real), "unit", "file_unit" (as a met
 * file's UNITS line writes it), "quantity"; numbers: "position" (from 1),
 * "used" (1 when the model uses the column), "min", "max" (the plausible
 * range), "warn_min", "warn_max" (the limits outside which pindor-check
 * warns); PINDOR_FAILED when unbounded. */
PINDOR_API size_t pindor_met_column_count(void);
PINDOR_API const char* pindor_met_column_text(size_t i, const char* field);
PINDOR_API int pindor_met_column_number(size_t i, const char* field, double* value);

/* The output variables. Texts: "record", "field", "units", "meaning",
 * "standard_name". The code of row i, and its label (a name no other variable
 * shares) written to buffer as snprintf does: its length is returned, and
 * NULL, 0 asks for it alone. */
PINDOR_API size_t pindor_output_count(void);
PINDOR_API int pindor_output_code(size_t i);
PINDOR_API const char* pindor_output_text(size_t i, const char* field);
PINDOR_API size_t pindor_output_label(size_t i, char* buffer, size_t size);

#ifdef __cplusplus
}
#endif

#endif /* PINDOR_PINDOR_C_H */
