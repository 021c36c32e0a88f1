# The bundled examples in a fresh directory, and the command line run in it
# when the tests are given one (PINDOR: the pindor program; PINDOR_EXAMPLES:
# the repository's examples/, else the copy the package carries).
examples_dir <- function() {
  from <- Sys.getenv("PINDOR_EXAMPLES", system.file("extdata", package = "pindor"))
  dir <- tempfile("pindor-examples-")
  dir.create(dir)
  for (f in c("epc", "met", "co2", list.files(from, pattern = "\\.ini$")))
    file.copy(file.path(from, f), dir, recursive = TRUE)
  dir.create(file.path(dir, "outputs"))
  dir
}

skip_without_command_line <- function() {
  if (!nzchar(Sys.getenv("PINDOR"))) skip("no pindor program given (PINDOR)")
}

# Runs pindor with args in dir; its standard output.
command_line <- function(dir, args) {
  old <- setwd(dir)
  on.exit(setwd(old))
  out <- suppressWarnings(system2(Sys.getenv("PINDOR"), args, stdout = TRUE, stderr = FALSE))
  paste0(paste(out, collapse = "\n"), if (length(out) > 0) "\n" else "")
}

file_bytes <- function(path) readBin(path, "raw", file.size(path))

# The float32 bytes of an output's data frame, as its binary file holds them.
output_bytes <- function(frame) {
  values <- as.matrix(frame[, -seq_len(match("date", names(frame))), drop = FALSE])
  writeBin(as.vector(t(values)), raw(), size = 4)
}

kOutputFiles <- c(daily = ".dayout", monthly = ".monavgout", annual_average = ".annavgout",
                  annual = ".annout")

# Every binary output of result equals the file the command line wrote for
# prefix, and an output that is off has no file.
expect_outputs_equal_files <- function(result, dir, prefix) {
  for (kind in names(kOutputFiles)) {
    path <- file.path(dir, paste0(prefix, kOutputFiles[[kind]]))
    if (is.null(result[[kind]])) {
      expect_false(file.exists(path) && file.size(path) > 0, label = paste(prefix, kind))
    } else {
      expect_identical(output_bytes(result[[kind]]), file_bytes(path), label = paste(prefix, kind))
    }
  }
}
