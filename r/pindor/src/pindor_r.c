/* The R package's compiled part: Pindor's C interface (pindor_c.h) reached
 * through .Call. Inputs are external pointers freed by R's garbage
 * collector; a call that fails returns its reason as a character string,
 * which the R functions turn into a pindor_error condition. */
#include <R.h>
#include <Rinternals.h>
#include <R_ext/Rdynload.h>
#include <string.h>

#include "pindor/pindor_c.h"

/* Lets R code hold model inputs behind an external pointer, read and change them, run them, and
   get the results as plain R vectors and lists. r_read and r_copy make the inputs, and the
   functions that work on existing ones first get them back through inputs_of. Most statuses go
   through outcome, which gives NULL for success or a reason. Arguments are checked with Rf_error,
   which jumps straight back to R, so checks stand before library memory is taken. The finalizer
   frees the inputs, then clears the address so that the pointer cannot lead to freed memory. */
static void inputs_finalizer(SEXP ptr) {
  pindor_inputs_free((pindor_inputs*)R_ExternalPtrAddr(ptr));
  R_ClearExternalPtr(ptr);
}

/* The inputs behind an external pointer made by this package. */
static pindor_inputs* inputs_of(SEXP ptr) {
  /* The type is tested first because R_ExternalPtrAddr is only meaningful on an external pointer.
     The address is NULL after the finalizer has run, and also when R reloads a saved pointer,
     since R does not keep addresses across sessions. */
  if (TYPEOF(ptr) != EXTPTRSXP || R_ExternalPtrAddr(ptr) == NULL)
    Rf_error("not the inputs of a Pindor run (or inputs saved from another R session)");
  return (pindor_inputs*)R_ExternalPtrAddr(ptr);
}

/* Ownership passes to R here: from now on the garbage collector decides when the inputs are freed,
   so callers must not free them as well. */
static SEXP wrap_inputs(pindor_inputs* in) {
  SEXP ptr = PROTECT(R_MakeExternalPtr(in, Rf_install("pindor_inputs"), R_NilValue));
  /* TRUE makes R run the finalizer at the end of the session too, not just when the pointer is
     collected. The pointer is protected because registering may allocate. */
  R_RegisterCFinalizerEx(ptr, inputs_finalizer, TRUE);
  UNPROTECT(1);
  return ptr;
}

/* Rf_mkString needs a real string, so NULL becomes an empty one. The result is unprotected:
   callers must return it or store it in a protected list before allocating again. */
static SEXP text(const char* s) { return Rf_mkString(s != NULL ? s : ""); }

static SEXP no_memory(void) { return text("Pindor ran out of memory"); }

/* NULL for PINDOR_OK, otherwise the reason as a character string. */
static SEXP outcome(int status, const pindor_inputs* in) {
  if (status == PINDOR_OK)
    return R_NilValue;
  /* Tested before the message is asked for, because after a memory failure there may be no inputs
     to hold one. */
  if (status == PINDOR_NO_MEMORY)
    return no_memory();
  return text(pindor_inputs_message(in));
}

/* The returned text belongs to R, being either the string's own bytes or memory released when the
   .Call ends. It must not be kept beyond the call or freed. */
static const char* string_arg(SEXP s, const char* what) {
  /* The order matters: STRING_ELT is reached only once the value is known to be a character vector
     of length one. */
  if (!Rf_isString(s) || XLENGTH(s) != 1 || STRING_ELT(s, 0) == NA_STRING)
    Rf_error("%s must be one character string", what);
  return Rf_translateCharUTF8(STRING_ELT(s, 0));
}

/* list(inputs, NULL) or list(inputs or NULL, reason). */
static SEXP made(pindor_inputs* in, int status) {
  /* A new list starts with NULL in each slot, so slot 0 stays NULL when no inputs were made. Once
     stored, the wrapped pointer is protected through the list. */
  SEXP out = PROTECT(Rf_allocVector(VECSXP, 2));
  if (in != NULL)
    SET_VECTOR_ELT(out, 0, wrap_inputs(in));
  SET_VECTOR_ELT(out, 1, outcome(status, in));
  UNPROTECT(1);
  return out;
}

/* Names and values are parallel vectors: setting i is names[i] with values[i], which is why their
   lengths must agree. A failed read may still leave inputs, and made then returns them together
   with the reason. */
static SEXP r_read(SEXP init, SEXP base_dir, SEXP names, SEXP values) {
  const char* init_name = string_arg(init, "init");
  const char* dir = string_arg(base_dir, "base_dir");
  const R_xlen_t n = XLENGTH(names);
  if (!Rf_isString(names) || !Rf_isString(values) || XLENGTH(values) != n)
    Rf_error("the settings must be names and values");
  /* R_alloc memory is released by R when the .Call ends, even if a later check jumps out with an
     error. The extra slot keeps the request above zero when there are no settings; it is not
     filled, and n alone is passed on as the count. */
  const char** name_of = (const char**)R_alloc(n + 1, sizeof(char*));
  const char** value_of = (const char**)R_alloc(n + 1, sizeof(char*));
  for (R_xlen_t i = 0; i < n; i++) {
    name_of[i] = Rf_translateCharUTF8(STRING_ELT(names, i));
    value_of[i] = Rf_translateCharUTF8(STRING_ELT(values, i));
  }
  pindor_inputs* in = NULL;
  const int status = pindor_inputs_read(init_name, dir, name_of, value_of, (size_t)n, &in);
  return made(in, status);
}

static SEXP r_copy(SEXP ptr) {
  pindor_inputs* in = NULL;
  const int status = pindor_inputs_copy(inputs_of(ptr), &in);
  /* Every failure is reported as lack of memory, so outcome never has to ask for a message from a
     copy that may not exist. */
  return made(in, status == PINDOR_OK ? PINDOR_OK : PINDOR_NO_MEMORY);
}

/* Slot 0 holds the value and slot 1 the reason. Two slots are needed because both are character
   strings and could not be told apart if returned alone. */
static SEXP r_get(SEXP ptr, SEXP name) {
  pindor_inputs* in = inputs_of(ptr);
  const char* value = NULL;
  const int status = pindor_inputs_get(in, string_arg(name, "name"), &value);
  SEXP out = PROTECT(Rf_allocVector(VECSXP, 2));
  if (status == PINDOR_OK)
    SET_VECTOR_ELT(out, 0, text(value));
  SET_VECTOR_ELT(out, 1, outcome(status, in));
  UNPROTECT(1);
  return out;
}

/* Sets a parameter to a text, as --set takes it. */
static SEXP r_set(SEXP ptr, SEXP name, SEXP value) {
  pindor_inputs* in = inputs_of(ptr);
  return outcome(pindor_inputs_set(in, string_arg(name, "name"), string_arg(value, "the value")),
                 in);
}

/* Every parameter's value, a named character vector. */
static SEXP r_params(SEXP ptr) {
  pindor_inputs* in = inputs_of(ptr);
  size_t count = 0;
  const int status = pindor_inputs_parameters(in, &count);
  /* The reason comes back as a character string without names, whereas success gives a vector with
     a names attribute. */
  if (status != PINDOR_OK)
    return outcome(status, in);
  SEXP values = PROTECT(Rf_allocVector(STRSXP, (R_xlen_t)count));
  SEXP names = PROTECT(Rf_allocVector(STRSXP, (R_xlen_t)count));
  for (size_t i = 0; i < count; i++) {
    const char *name, *value;
    pindor_inputs_parameter(in, i, &name, &value);
    /* Rf_mkCharCE copies the text and marks it as UTF-8, so characters beyond ASCII are read
       correctly whatever the session's own encoding. */
    SET_STRING_ELT(names, (R_xlen_t)i, Rf_mkCharCE(name, CE_UTF8));
    SET_STRING_ELT(values, (R_xlen_t)i, Rf_mkCharCE(value, CE_UTF8));
  }
  Rf_setAttrib(values, R_NamesSymbol, names);
  UNPROTECT(2);
  return values;
}

/* Whether met column c holds whole numbers (year, yday). */
static int met_column_is_int(size_t c) {
  /* The single test that picks integer or double storage for a column. r_met_columns, r_met and
     r_set_met all use it, so what is read out has the types that setting requires. */
  return strcmp(pindor_met_column_text(c, "type"), "int") == 0;
}

/* The met columns' names in their order, and whether each holds whole
 * numbers: list(name = , whole = ). */
static SEXP r_met_columns(void) {
  const size_t n = pindor_met_column_count();
  SEXP names = PROTECT(Rf_allocVector(STRSXP, (R_xlen_t)n));
  SEXP whole = PROTECT(Rf_allocVector(LGLSXP, (R_xlen_t)n));
  for (size_t c = 0; c < n; c++) {
    SET_STRING_ELT(names, (R_xlen_t)c, Rf_mkChar(pindor_met_column_text(c, "name")));
    LOGICAL(whole)[c] = met_column_is_int(c);
  }
  SEXP out = PROTECT(Rf_allocVector(VECSXP, 2));
  SET_VECTOR_ELT(out, 0, names);
  SET_VECTOR_ELT(out, 1, whole);
  SEXP fields = PROTECT(Rf_allocVector(STRSXP, 2));
  SET_STRING_ELT(fields, 0, Rf_mkChar("name"));
  SET_STRING_ELT(fields, 1, Rf_mkChar("whole"));
  Rf_setAttrib(out, R_NamesSymbol, fields);
  /* Four objects were protected: names, whole, out and fields. The count must follow any change to
     the PROTECT calls. */
  UNPROTECT(4);
  return out;
}

/* The met days as a named list of columns in the met table's order (or the
 * reason they cannot be read, a character string). */
static SEXP r_met(SEXP ptr) {
  pindor_inputs* in = inputs_of(ptr);
  size_t days = 0;
  const int status = pindor_inputs_met_days(in, &days);
  if (status != PINDOR_OK)
    return outcome(status, in);
  const size_t n = pindor_met_column_count();
  SEXP out = PROTECT(Rf_allocVector(VECSXP, (R_xlen_t)n));
  SEXP names = PROTECT(Rf_allocVector(STRSXP, (R_xlen_t)n));
  for (size_t c = 0; c < n; c++) {
    const char* name = pindor_met_column_text(c, "name");
    if (met_column_is_int(c)) {
      const int* values = NULL;
      pindor_inputs_met_int(in, name, &values);
      /* SET_VECTOR_ELT returns the stored vector, which needs no protection of its own because it
         is reachable from out. */
      SEXP column = SET_VECTOR_ELT(out, (R_xlen_t)c, Rf_allocVector(INTSXP, (R_xlen_t)days));
      /* With no days the pointer may still be NULL, and memcpy must not be given a null pointer
         even for zero bytes. */
      if (days > 0)
        memcpy(INTEGER(column), values, days * sizeof(int));
    } else {
      const double* values = NULL;
      pindor_inputs_met_real(in, name, &values);
      SEXP column = SET_VECTOR_ELT(out, (R_xlen_t)c, Rf_allocVector(REALSXP, (R_xlen_t)days));
      if (days > 0)
        memcpy(REAL(column), values, days * sizeof(double));
    }
    SET_STRING_ELT(names, (R_xlen_t)c, Rf_mkChar(name));
  }
  Rf_setAttrib(out, R_NamesSymbol, names);
  UNPROTECT(2);
  return out;
}

/* Sets the met days from a list of the nine columns in the met table's order
 * (integer year and yday, then doubles), all of one length. */
static SEXP r_set_met(SEXP ptr, SEXP columns) {
  pindor_inputs* in = inputs_of(ptr);
  if (TYPEOF(columns) != VECSXP || XLENGTH(columns) != 9)
    Rf_error("the met days must be nine columns");
  const R_xlen_t days = XLENGTH(VECTOR_ELT(columns, 0));
  for (int c = 0; c < 9; c++) {
    SEXP column = VECTOR_ELT(columns, c);
    /* Types are matched exactly and nothing is converted: a column of whole numbers stored as
       doubles is refused. This has to pass before INTEGER and REAL take the data pointers below. */
    if (TYPEOF(column) != (met_column_is_int((size_t)c) ? INTSXP : REALSXP) ||
        XLENGTH(column) != days)
      Rf_error("the met columns must be of one length, year and yday integers, the others doubles");
  }
  const double* real[7];
  /* The doubles start after the two integer columns, so real[0] is column 2 and real[6] is column
     8, counting from zero. */
  for (int c = 0; c < 7; c++) real[c] = REAL(VECTOR_ELT(columns, 2 + c));
  return outcome(pindor_inputs_set_met_days(in, (size_t)days, INTEGER(VECTOR_ELT(columns, 0)),
                                            INTEGER(VECTOR_ELT(columns, 1)), real[0], real[1],
                                            real[2], real[3], real[4], real[5], real[6]),
                 in);
}

static SEXP r_set_series(SEXP ptr, SEXP which, SEXP values) {
  pindor_inputs* in = inputs_of(ptr);
  /* Only double vectors pass; an integer vector such as 1:3 is refused, as REAL needs double
     storage. */
  if (!Rf_isReal(values))
    Rf_error("a series must be numeric");
  const size_t n = (size_t)XLENGTH(values);
  /* The text "co2" selects that series, and any other text selects ndep. */
  const int status = strcmp(string_arg(which, "which"), "co2") == 0
                         ? pindor_inputs_set_co2(in, REAL(values), n)
                         : pindor_inputs_set_ndep(in, REAL(values), n);
  return outcome(status, in);
}

static SEXP r_set_restart(SEXP ptr, SEXP record) {
  pindor_inputs* in = inputs_of(ptr);
  if (TYPEOF(record) != RAWSXP)
    Rf_error("a restart record must be a raw vector");
  return outcome(pindor_inputs_set_restart(in, RAW(record), (size_t)XLENGTH(record)), in);
}

/* One output as list(codes, values) (values a records x codes matrix), or
 * NULL when it is off. */
static SEXP output_of(const pindor_result* r, int output) {
  const int* codes;
  const float* values;
  size_t ncodes, nvalues;
  if (pindor_result_output(r, output, &codes, &ncodes, &values, &nvalues) != PINDOR_OK)
    return R_NilValue;
  SEXP out = PROTECT(Rf_allocVector(VECSXP, 2));
  SEXP c = SET_VECTOR_ELT(out, 0, Rf_allocVector(INTSXP, (R_xlen_t)ncodes));
  for (size_t i = 0; i < ncodes; i++) INTEGER(c)[i] = codes[i];
  /* Values come record by record, so 12 values with 3 codes make 4 records. The test avoids
     dividing by zero when there are no codes. */
  const size_t records = ncodes > 0 ? nvalues / ncodes : 0;
  SEXP m = SET_VECTOR_ELT(out, 1, Rf_allocMatrix(REALSXP, (int)records, (int)ncodes));
  double* v = REAL(m);
  /* Turns the library's row order into R's column order, widening float to double. With 4 records
     and 3 codes, record 2 of code 1 is read from 2 * 3 + 1 = 7 and written to 1 * 4 + 2 = 6. */
  for (size_t rec = 0; rec < records; rec++)
    for (size_t i = 0; i < ncodes; i++) v[i * records + rec] = (double)values[rec * ncodes + i];
  UNPROTECT(1);
  return out;
}

/* A code list for the options: NULL leaves the file's. */
static int set_codes(pindor_options* opt, int list, SEXP codes) {
  if (Rf_isNull(codes))
    return PINDOR_OK;
  return pindor_options_set_codes(opt, list, INTEGER(codes), (size_t)XLENGTH(codes));
}

/* Runs the inputs: outputs, the four switches (NA as the file); the code
 * lists (NULL as the file); files and warnings. */
static SEXP r_run(SEXP ptr, SEXP outputs, SEXP daily_codes, SEXP annual_codes, SEXP files,
                  SEXP warnings) {
  pindor_inputs* in = inputs_of(ptr);
  /* These checks come before pindor_options_new because Rf_error does not return, and options made
     earlier would not be freed. */
  if (TYPEOF(outputs) != INTSXP || XLENGTH(outputs) != 4)
    Rf_error("outputs must be four integers");
  if ((!Rf_isNull(daily_codes) && TYPEOF(daily_codes) != INTSXP) ||
      (!Rf_isNull(annual_codes) && TYPEOF(annual_codes) != INTSXP))
    Rf_error("code lists must be integers");
  pindor_options* opt = NULL;
  if (pindor_options_new(&opt) != PINDOR_OK)
    return no_memory();
  for (int k = 0; k < 4; k++) {
    const int on = INTEGER(outputs)[k];
    /* NA must be tested first: R stores it as a nonzero integer, so on != 0 would take it as on.
       NA gives -1, 0 gives 0, and any other number gives 1. */
    pindor_options_set_output(opt, k, on == NA_INTEGER ? -1 : on != 0);
  }
  int status = set_codes(opt, PINDOR_DAILY_CODES, daily_codes);
  /* The annual list is set only if the daily one was accepted, so the first failure is kept and
     the run below is skipped. */
  if (status == PINDOR_OK)
    status = set_codes(opt, PINDOR_ANNUAL_CODES, annual_codes);
  /* Comparing with TRUE makes NA count as off. */
  pindor_options_set_files(opt, Rf_asLogical(files) == TRUE);
  pindor_options_set_warnings(opt, Rf_asLogical(warnings) == TRUE);
  pindor_result* r = NULL;
  if (status == PINDOR_OK)
    status = pindor_run(in, opt, &r);
  pindor_options_free(opt);
  /* The test is on the result, not on status: a run that fails but leaves a result still returns
     the full list, with its status and error text inside. */
  if (r == NULL) {
    return no_memory();
  }

  /* The order is tied to the slot numbers used below, for example "daily" at 4 and "restart" at 9.
     Inserting a name means renumbering the slots after it. */
  static const char* const kNames[] = {"status",       "error",        "messages",
                                       "warnings",     "daily",        "monthly",
                                       "annual_average", "annual",     "annual_text",
                                       "restart",      "spinup",       "spinup_years",
                                       "spinup_trend", "run_record"};
  const int n = (int)(sizeof kNames / sizeof kNames[0]);
  SEXP out = PROTECT(Rf_allocVector(VECSXP, n));
  SEXP names = PROTECT(Rf_allocVector(STRSXP, n));
  for (int i = 0; i < n; i++) SET_STRING_ELT(names, i, Rf_mkChar(kNames[i]));
  Rf_setAttrib(out, R_NamesSymbol, names);
  SET_VECTOR_ELT(out, 0, Rf_ScalarInteger(pindor_result_status(r)));
  SET_VECTOR_ELT(out, 1, text(pindor_result_error(r)));
  SET_VECTOR_ELT(out, 2, text(pindor_result_messages(r)));
  SET_VECTOR_ELT(out, 3, text(pindor_result_warnings(r)));
  /* Output k goes to slot 4 + k, so the four fill slots 4 to 7 in the same order as the switches
     in outputs. */
  for (int k = 0; k < 4; k++) SET_VECTOR_ELT(out, 4 + k, output_of(r, k));
  SET_VECTOR_ELT(out, 8, text(pindor_result_annual_text(r)));
  const unsigned char* record;
  size_t size;
  /* Without a restart record the slot stays NULL. */
  if (pindor_result_restart(r, &record, &size) == PINDOR_OK) {
    SEXP raw = SET_VECTOR_ELT(out, 9, Rf_allocVector(RAWSXP, (R_xlen_t)size));
    memcpy(RAW(raw), record, size);
  }
  int spinup = 0, years = 0;
  double trend = 0.0;
  pindor_result_spinup(r, &spinup, &years, &trend);
  SET_VECTOR_ELT(out, 10, Rf_ScalarLogical(spinup));
  SET_VECTOR_ELT(out, 11, Rf_ScalarInteger(years));
  SET_VECTOR_ELT(out, 12, Rf_ScalarReal(trend));
  SET_VECTOR_ELT(out, 13, text(pindor_result_run_record(r)));
  /* The result can be freed only here, since texts, codes, values and the record are read from its
     memory. By now each has been copied into R objects. */
  pindor_result_free(r);
  UNPROTECT(2);
  return out;
}

/* A table as a named list of columns. */
static SEXP table(size_t rows, int ntexts, const char* const* texts,
                  const char* (*text_of)(size_t, const char*), int nnumbers,
                  const char* const* numbers, int (*number_of)(size_t, const char*, double*)) {
  /* Text columns come first and number columns follow from index ntexts. Both callbacks take a row
     and a field name, and the field name also becomes the column's name. */
  SEXP out = PROTECT(Rf_allocVector(VECSXP, ntexts + nnumbers));
  SEXP names = PROTECT(Rf_allocVector(STRSXP, ntexts + nnumbers));
  for (int c = 0; c < ntexts; c++) {
    SEXP column = SET_VECTOR_ELT(out, c, Rf_allocVector(STRSXP, (R_xlen_t)rows));
    for (size_t i = 0; i < rows; i++) {
      const char* s = text_of(i, texts[c]);
      /* A text the library does not have becomes NA, which keeps it distinct from an empty string. */
      SET_STRING_ELT(column, (R_xlen_t)i, s != NULL ? Rf_mkCharCE(s, CE_UTF8) : NA_STRING);
    }
    SET_STRING_ELT(names, c, Rf_mkChar(texts[c]));
  }
  for (int c = 0; c < nnumbers; c++) {
    SEXP column = SET_VECTOR_ELT(out, ntexts + c, Rf_allocVector(REALSXP, (R_xlen_t)rows));
    for (size_t i = 0; i < rows; i++) {
      double v = 0.0;
      /* A number that is not available, such as a parameter without a limit, becomes NA and not
         the 0.0 that v starts with. */
      REAL(column)[i] = number_of(i, numbers[c], &v) == PINDOR_OK ? v : NA_REAL;
    }
    SET_STRING_ELT(names, ntexts + c, Rf_mkChar(numbers[c]));
  }
  Rf_setAttrib(out, R_NamesSymbol, names);
  UNPROTECT(2);
  return out;
}

static SEXP r_parameters(void) {
  static const char* const kTexts[] = {"name",    "file",   "block",      "type",
                                       "unit",    "meaning", "limits",    "range_note",
                                       "sources", "read_when"};
  static const char* const kNumbers[] = {"position", "min", "max"};
  /* The counts 10 and 3 must match the lengths of the two arrays, because table cannot see where
     they end. */
  return table(pindor_parameter_count(), 10, kTexts, pindor_parameter_text, 3, kNumbers,
               pindor_parameter_number);
}

/* Gives pindor_output_code the signature that table expects. The field is ignored because code is
   the only number column. */
static int output_number(size_t i, const char* field, double* v) {
  (void)field;
  *v = pindor_output_code(i);
  return PINDOR_OK;
}

/* Returns an unnamed list of two: the table, then the labels, with label i belonging to row i. */
static SEXP r_outputs(void) {
  static const char* const kTexts[] = {"record", "field", "units", "meaning", "standard_name"};
  static const char* const kNumbers[] = {"code"};
  const size_t rows = pindor_output_count();
  SEXP out = PROTECT(table(rows, 5, kTexts, pindor_output_text, 1, kNumbers, output_number));
  SEXP labels = PROTECT(Rf_allocVector(STRSXP, (R_xlen_t)rows));
  for (size_t i = 0; i < rows; i++) {
    /* The buffer is reused for each row, which works because Rf_mkChar copies the text. Its size
       is passed along as the limit. */
    char label[256];
    pindor_output_label(i, label, sizeof label);
    SET_STRING_ELT(labels, (R_xlen_t)i, Rf_mkChar(label));
  }
  SEXP both = PROTECT(Rf_allocVector(VECSXP, 2));
  SET_VECTOR_ELT(both, 0, out);
  SET_VECTOR_ELT(both, 1, labels);
  UNPROTECT(3);
  return both;
}

static SEXP r_version(void) { return text(pindor_version()); }

/* Each entry gives the name R uses, the function, and its number of arguments, which R checks on a
   call. The number must change with the function's signature, and the NULL entry ends the table. */
static const R_CallMethodDef kCalls[] = {
    {"pindor_r_read", (DL_FUNC)&r_read, 4},
    {"pindor_r_copy", (DL_FUNC)&r_copy, 1},
    {"pindor_r_get", (DL_FUNC)&r_get, 2},
    {"pindor_r_set", (DL_FUNC)&r_set, 3},
    {"pindor_r_params", (DL_FUNC)&r_params, 1},
    {"pindor_r_met", (DL_FUNC)&r_met, 1},
    {"pindor_r_met_columns", (DL_FUNC)&r_met_columns, 0},
    {"pindor_r_set_met", (DL_FUNC)&r_set_met, 2},
    {"pindor_r_set_series", (DL_FUNC)&r_set_series, 3},
    {"pindor_r_set_restart", (DL_FUNC)&r_set_restart, 2},
    {"pindor_r_run", (DL_FUNC)&r_run, 6},
    {"pindor_r_parameters", (DL_FUNC)&r_parameters, 0},
    {"pindor_r_outputs", (DL_FUNC)&r_outputs, 0},
    {"pindor_r_version", (DL_FUNC)&r_version, 0},
    {NULL, NULL, 0}};

/* R calls this by its name, R_init_ plus the library's name, when the library is loaded. */
void R_init_pindor(DllInfo* dll) {
  R_registerRoutines(dll, NULL, kCalls, NULL, NULL);
  /* Turns off searching the library for names that are not registered, so a new entry point must
     be added to kCalls to be reachable. */
  R_useDynamicSymbols(dll, FALSE);
  /* Calls must use the registered symbol objects; a name given as a character string is refused. */
  R_forceSymbols(dll, TRUE);
}
