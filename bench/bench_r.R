#!/usr/bin/env Rscript
# Times a batch of 100 runs of the R package on 1 core and on 4 cores and
# prints the runs per second: the evergreen needleleaf example (100 years,
# every output on, outputs in memory), each run with its own leaf C:N, by
# pindor_run_many (forked processes). Best of --repeat batches for each; the
# machine should have 4 free cores.
#
# usage: Rscript bench/bench_r.R [--runs 100] [--repeat 3] [--cores 4]
# (with the package installed: R CMD INSTALL r/pindor, or R_LIBS=build/r/lib
# after ctest -R r_package_install)
library(pindor)

args <- commandArgs(trailingOnly = TRUE)
option <- function(name, default) {
  at <- match(paste0("--", name), args)
  if (is.na(at)) default else as.integer(args[at + 1])
}
runs <- option("runs", 100L)
repeats <- option("repeat", 3L)
cores <- option("cores", 4L)

file <- sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE))
examples <- file.path(dirname(normalizePath(file)), "..", "examples")
base <- pindor_read(file.path(examples, "enf_oakridge.ini"))
batch <- lapply(seq_len(runs) - 1, function(k) pindor_set(base, epc.leaf_cn = 35 + 20 * k / runs))

cat(sprintf("pindor %s, %d runs of enf_oakridge.ini (100 years, every output in memory)\n",
            pindor_version(), runs))
for (n in unique(c(1L, cores))) {
  best <- Inf
  for (r in seq_len(repeats)) {
    seconds <- system.time(results <- pindor_run_many(batch, cores = n))[["elapsed"]]
    best <- min(best, seconds)
  }
  failed <- sum(vapply(results, inherits, TRUE, "pindor_error"))
  cat(sprintf("  cores %d: %7.2f s  %6.1f runs/s  (%d failed)\n", n, best, runs / best, failed))
}
