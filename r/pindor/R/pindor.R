# The R face of Pindor's C interface: a run's inputs as a value that
# pindor_set and the replacement functions copy, runs in memory, outputs as
# data frames, failures as conditions of class pindor_error.

pindor_error <- function(message, messages = "", warnings = "", call = NULL) {
  structure(class = c("pindor_error", "error", "condition"),
            list(message = sub("\n+$", "", message), call = call, messages = messages,
                 warnings = warnings))
}

# Signals the reason a call of the C interface gave (NULL: none).
checked <- function(reason, call = sys.call(-1)) {
  if (!is.null(reason)) stop(pindor_error(reason, call = call))
  invisible(NULL)
}

# A value as the text --set takes: a double as the shortest text that reads
# back to it, a vector of codes joined by commas.
setting_text <- function(name, value) {
  if (is.logical(value) && length(value) == 1 && !is.na(value)) return(if (value) "1" else "0")
  if (is.character(value) && length(value) == 1 && !is.na(value)) return(value)
  if (is.numeric(value) && length(value) >= 1 && !anyNA(value)) {
    text <- vapply(value, function(v) {
      for (digits in 15:17) {
        s <- sprintf("%.*g", digits, v)
        if (as.numeric(s) == v) return(s)
      }
      s
    }, "")
    return(paste(text, collapse = ","))
  }
  stop(pindor_error(sprintf("the value of %s must be one number, one character string or a vector of codes",
                            name)))
}

run_of <- function(ptr, init, base_dir, from = NULL) {
  structure(list(ptr = ptr, init = init, base_dir = base_dir, co2 = from$co2,
                 ndep = from$ndep, restart = from$restart), class = "pindor_run")
}

# A copy of a run's inputs, to be changed without changing run.
copy_run <- function(run) {
  stopifnot(inherits(run, "pindor_run"))
  made <- .Call(pindor_r_copy, run$ptr)
  checked(made[[2]])
  run_of(made[[1]], run$init, run$base_dir, run)
}

pindor_read <- function(init, set = list(), base_dir = dirname(init)) {
  if (!is.character(init) || length(init) != 1) stop(pindor_error("init must be one file name"))
  set <- as.list(set)
  if (length(set) > 0 && (is.null(names(set)) || any(names(set) == "")))
    stop(pindor_error("every setting needs a name, e.g. set = list(epc.leaf_cn = 30)"))
  values <- vapply(names(set), function(n) setting_text(n, set[[n]]), "")
  # The init file's name is taken from base_dir, as the file names inside it.
  name <- if (identical(base_dir, dirname(init))) basename(init) else normalizePath(init, mustWork = FALSE)
  # An absolute directory, so that the run stays the same after setwd().
  base_dir <- normalizePath(base_dir, mustWork = FALSE)
  made <- .Call(pindor_r_read, name, base_dir, as.character(names(set)), unname(values))
  checked(made[[2]])
  run_of(made[[1]], init, base_dir)
}

print.pindor_run <- function(x, ...) {
  cat("<Pindor run of ", x$init, ">\n", sep = "")
  invisible(x)
}

# The parameters' types: how pindor_params gives each value.
typed_value <- function(text, type) {
  switch(type,
         int = , flag = as.integer(text),
         double = as.numeric(text),
         codes = if (nzchar(text)) as.integer(strsplit(text, ",", fixed = TRUE)[[1]]) else integer(),
         text)
}

pindor_params <- function(run) {
  stopifnot(inherits(run, "pindor_run"))
  values <- .Call(pindor_r_params, run$ptr)
  if (!is.null(names(values)) || length(values) == 0) {
    table <- .Call(pindor_r_parameters)
    types <- table$type[match(names(values), table$name)]
    return(stats::setNames(Map(typed_value, unname(values), types), names(values)))
  }
  checked(values)
}

pindor_set <- function(run, ...) {
  settings <- list(...)
  if (length(settings) > 0 && (is.null(names(settings)) || any(names(settings) == "")))
    stop(pindor_error("every setting needs a name, e.g. pindor_set(run, epc.leaf_cn = 30)"))
  out <- copy_run(run)
  for (name in names(settings))
    checked(.Call(pindor_r_set, out$ptr, name, setting_text(name, settings[[name]])))
  out
}

param_value <- function(run, name) {
  got <- .Call(pindor_r_get, run$ptr, name)
  checked(got[[2]], call = NULL)
  got[[1]]
}

# The met columns in their order, and which hold whole numbers, from the
# model's met table.
met_columns <- function() .Call(pindor_r_met_columns)

pindor_met <- function(run) {
  stopifnot(inherits(run, "pindor_run"))
  columns <- .Call(pindor_r_met, run$ptr)
  if (is.character(columns)) checked(columns)
  as.data.frame(columns)
}

`pindor_met<-` <- function(run, value) {
  table <- met_columns()
  missing <- setdiff(table$name, names(value))
  if (length(missing) > 0)
    stop(pindor_error(paste("the met days lack the columns", paste(missing, collapse = ", "))))
  days <- nrow(as.data.frame(value))
  if (days == 0 || days %% 365 != 0)
    stop(pindor_error(sprintf("the met days must be whole years of 365 days (%d days given)", days)))
  columns <- Map(function(n, whole) {
    if (whole) as.integer(value[[n]]) else as.double(value[[n]])
  }, table$name, table$whole)
  out <- copy_run(run)
  years <- days %/% 365
  if (as.integer(param_value(out, "time.metyears")) != years)
    checked(.Call(pindor_r_set, out$ptr, "time.metyears", as.character(years)))
  checked(.Call(pindor_r_set_met, out$ptr, columns))
  out
}

# A copy of run with the annual series which ("co2", "ndep") set to value.
with_series <- function(run, which, value) {
  out <- copy_run(run)
  checked(.Call(pindor_r_set_series, out$ptr, which, as.double(value)), call = sys.call(-1))
  out[[which]] <- as.double(value)
  out
}

pindor_co2 <- function(run) run$co2

`pindor_co2<-` <- function(run, value) with_series(run, "co2", value)

pindor_ndep <- function(run) run$ndep

`pindor_ndep<-` <- function(run, value) with_series(run, "ndep", value)

pindor_restart <- function(run) run$restart

`pindor_restart<-` <- function(run, value) {
  if (!is.raw(value)) stop(pindor_error("a restart record is a raw vector, as pindor_run gives it"))
  out <- copy_run(run)
  checked(.Call(pindor_r_set_restart, out$ptr, value))
  out$restart <- value
  out
}

pindor_outputs <- function() {
  both <- .Call(pindor_r_outputs)
  table <- both[[1]]
  data.frame(code = as.integer(table$code), label = both[[2]], record = table$record,
             field = table$field, units = table$units, meaning = table$meaning,
             standard_name = table$standard_name, stringsAsFactors = FALSE)
}

pindor_parameters <- function() {
  table <- .Call(pindor_r_parameters)
  data.frame(table[c("name", "file", "block", "position", "type", "unit", "min", "max",
                     "meaning", "limits", "range_note", "sources", "read_when")],
             stringsAsFactors = FALSE)
}

pindor_version <- function() .Call(pindor_r_version)

# The codes of variables given by label, "record.field" or code.
codes_of <- function(variables, table) {
  if (is.numeric(variables)) {
    codes <- as.integer(variables)
    unknown <- variables[!codes %in% table$code]
  } else {
    keys <- as.character(variables)
    by_label <- match(keys, table$label)
    by_field <- match(keys, paste(table$record, table$field, sep = "."))
    by_code <- match(suppressWarnings(as.integer(keys)), table$code)
    row <- ifelse(is.na(by_label), ifelse(is.na(by_field), by_code, by_field), by_label)
    codes <- table$code[row]
    unknown <- keys[is.na(row)]
  }
  if (length(unknown) > 0)
    stop(pindor_error(paste("no output variable", paste(unknown, collapse = ", "),
                            "(pindor_outputs() lists them)")))
  codes
}

# NA (as the init file), FALSE (off), TRUE (on) or the codes (on).
output_choice <- function(value, table) {
  if (is.null(value)) return(NA)
  if (is.logical(value) && length(value) == 1 && !is.na(value)) return(value)
  codes <- codes_of(value, table)
  if (length(codes) == 0) FALSE else codes
}

kKinds <- c("daily", "monthly", "annual_average", "annual")
kFlags <- c(daily = "output.dodaily", monthly = "output.domonavg",
            annual_average = "output.doannavg", annual = "output.doannual")

# Days from 1970-01-01 of the day yday (1-365) of year in the 365-day
# calendar of the model, shown on the Gregorian calendar: a leap year's 29
# February is passed over.
noleap_date <- function(year, yday) {
  # Days from 1970-01-01 to 1 January of year, by the Gregorian leap rule.
  jan1 <- 365 * (year - 1970) + (year - 1969) %/% 4 - (year - 1901) %/% 100 + (year - 1601) %/% 400
  leap <- (year %% 4 == 0 & year %% 100 != 0) | year %% 400 == 0
  as.Date(jan1 + yday - 1 + (leap & yday > 59), origin = "1970-01-01")
}

kMonthStart <- c(0L, cumsum(c(31L, 28L, 31L, 30L, 31L, 30L, 31L, 31L, 30L, 31L, 30L)))

output_frame <- function(kind, output, shown, first_year, spinup, table) {
  codes <- output[[1]]
  values <- output[[2]]
  n <- nrow(values)
  if (is.null(shown)) shown <- codes
  index <- seq_len(n) - 1L
  per_year <- switch(kind, daily = 365L, monthly = 12L, 1L)
  year <- first_year + index %/% per_year
  period <- index %% per_year + 1L
  frame <- data.frame(year = year)
  if (kind == "daily") frame$yday <- period
  if (kind == "monthly") frame$month <- period
  yday <- switch(kind, daily = period, monthly = kMonthStart[period] + 1L,
                 annual_average = rep(1L, n), annual = rep(365L, n))
  frame$date <- if (spinup) as.Date(rep(NA_real_, n), origin = "1970-01-01") else noleap_date(year, yday)
  rows <- match(shown, table$code)
  for (i in seq_along(shown)) {
    column <- values[, match(shown[i], codes)]
    attr(column, "units") <- table$units[rows[i]]
    frame[[table$label[rows[i]]]] <- column
  }
  frame
}

annual_text_frame <- function(text) {
  lines <- strsplit(text, "\n", fixed = TRUE)[[1]]
  header <- which(grepl("^\\s*year\\s", lines))
  if (length(header) == 0) return(data.frame())
  names <- strsplit(trimws(lines[header[1]]), "\\s{2,}")[[1]]
  rows <- strsplit(trimws(lines[-seq_len(header[1])]), "\\s+")
  rows <- rows[lengths(rows) == length(names)]
  values <- matrix(as.numeric(unlist(rows)), ncol = length(names), byrow = TRUE)
  frame <- as.data.frame(values)
  names(frame) <- make.names(names, unique = TRUE)
  if ("year" %in% names(frame)) frame$year <- as.integer(frame$year)
  frame
}

pindor_run <- function(run, daily = NULL, monthly = NULL, annual_average = NULL, annual = NULL,
                       files = FALSE, warnings = TRUE) {
  stopifnot(inherits(run, "pindor_run"))
  table <- pindor_outputs()
  choice <- list(daily = output_choice(daily, table), monthly = output_choice(monthly, table),
                 annual_average = output_choice(annual_average, table),
                 annual = output_choice(annual, table))
  on <- vapply(kKinds, function(k) {
    x <- choice[[k]]
    if (length(x) == 1 && is.na(x)) NA_integer_ else if (isFALSE(x)) 0L else 1L
  }, 1L)
  is_list <- vapply(choice, is.numeric, TRUE)
  wanted <- list()
  daily_codes <- NULL
  if (any(is_list[1:3])) {
    file_codes <- typed_value(param_value(run, "output.daily_codes"), "codes")
    for (k in kKinds[1:3]) {
      shown <- if (is_list[[k]]) choice[[k]] else file_codes
      is_on <- if (is.na(on[[k]])) param_value(run, kFlags[[k]]) == "1" else on[[k]] == 1L
      if (is_on) {
        wanted[[k]] <- shown
        daily_codes <- union(daily_codes, shown)
      }
    }
  }
  annual_codes <- if (is_list[["annual"]]) choice$annual else NULL
  raw <- .Call(pindor_r_run, run$ptr, unname(on), if (is.null(daily_codes)) NULL else as.integer(daily_codes),
               annual_codes, isTRUE(files), isTRUE(warnings))
  if (raw$status != 0L)
    stop(pindor_error(raw$error, raw$messages, raw$warnings, call = sys.call()))

  first_year <- if (raw$spinup) 0L else as.integer(param_value(run, "time.simstartyear"))
  frames <- lapply(stats::setNames(kKinds, kKinds), function(k) {
    if (is.null(raw[[k]])) return(NULL)
    output_frame(k, raw[[k]], wanted[[k]], first_year, raw$spinup, table)
  })
  c(frames, list(annual_text = annual_text_frame(raw$annual_text), restart = raw$restart,
                 messages = raw$messages, warnings = raw$warnings,
                 spinup_years = if (raw$spinup) raw$spinup_years else NULL,
                 spinup_trend = if (raw$spinup) raw$spinup_trend else NULL,
                 run_record = if (nzchar(raw$run_record)) raw$run_record else NULL))
}

pindor_run_many <- function(runs, cores = 1L, ...) {
  one <- function(run) tryCatch(pindor_run(run, ...), pindor_error = function(e) e)
  if (cores > 1L) parallel::mclapply(runs, one, mc.cores = cores) else lapply(runs, one)
}
