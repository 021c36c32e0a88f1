#!/usr/bin/env Rscript
# Sobol sensitivity indices of the evergreen needleleaf forest at Oak Ridge:
# how much of the variance of its annual NPP, ET and soil carbon each of six
# ecophysiological constants explains, alone (first order, S1) and with its
# interactions (total, ST). The study of examples/python/sensitivity.py, in R.
#
# Each constant varies by +-20 % around the example's value, kept inside its
# plausible range (pindor_parameters()). The samples are two random matrices A
# and B (uniform, seed 1; the Python study takes scrambled Sobol points) and,
# for each constant, A with that column taken from B: N (k + 2) runs in all;
# the estimators are Saltelli et al. (2010) for S1 and Jansen (1999) for ST.
# Every run starts from the init file's young stand and runs --years years in
# memory, on --cores processes.
#
# Run from examples/:  Rscript r/sensitivity.R [--samples 128] [--years 30] [--cores 4]
library(pindor)

kConstants <- c("epc.avg_proj_sla", "epc.flnr", "epc.gl_smax", "epc.leaf_cn",
                "epc.alloc_frootc_leafc", "epc.whole_plant_mortality")
# Mean annual NPP (gC m-2 yr-1) and ET (mm yr-1) of the annual text, soil
# carbon (kgC m-2) of the annual output at the end.
kOutputs <- c("ann NPP", "ann ET", "soilc")

# S1 and ST of each input from the outputs of A (N), B (N) and AB (k x N).
sobol_indices <- function(f_a, f_b, f_ab) {
  variance <- mean((c(f_a, f_b) - mean(c(f_a, f_b)))^2)
  s1 <- rowMeans(sweep(sweep(f_ab, 2, f_a), 2, f_b, `*`)) / variance
  st <- 0.5 * rowMeans(sweep(f_ab, 2, f_a)^2) / variance
  list(s1 = s1, st = st)
}

option <- function(args, name, default) {
  at <- match(paste0("--", name), args)
  if (is.na(at)) default else as.integer(args[at + 1])
}

main <- function(args = commandArgs(trailingOnly = TRUE)) {
  n <- option(args, "samples", 128L)
  years <- option(args, "years", 30L)
  cores <- option(args, "cores", parallel::detectCores())

  base <- pindor_read("enf_oakridge.ini", set = list(time.simyears = years))
  table <- pindor_parameters()
  rows <- match(kConstants, table$name)
  value <- unlist(pindor_params(base)[kConstants])
  low <- pmax(0.8 * value, table$min[rows], na.rm = TRUE)
  high <- pmin(1.2 * value, table$max[rows], na.rm = TRUE)

  k <- length(kConstants)
  set.seed(1)
  draw <- function() sweep(sweep(matrix(runif(n * k), n, k), 2, high - low, `*`), 2, low, `+`)
  a <- draw()
  b <- draw()
  ab <- lapply(seq_len(k), function(i) { m <- a; m[, i] <- b[, i]; m })
  points <- rbind(a, b, do.call(rbind, ab))

  runs <- lapply(seq_len(nrow(points)), function(r) {
    do.call(pindor_set, c(list(base), stats::setNames(as.list(points[r, ]), kConstants)))
  })
  results <- pindor_run_many(runs, cores = cores, daily = FALSE, monthly = FALSE,
                             annual_average = FALSE, annual = "soilc")
  failed <- vapply(results, inherits, TRUE, "pindor_error")
  if (any(failed)) stop(results[[which(failed)[1]]])
  y <- list("ann NPP" = vapply(results, function(r) mean(r$annual_text$ann.NPP), 0),
            "ann ET" = vapply(results, function(r) mean(r$annual_text$ann.ET), 0),
            "soilc" = vapply(results, function(r) tail(r$annual$soilc, 1), 0))

  indices <- lapply(y, function(f) {
    sobol_indices(f[seq_len(n)], f[n + seq_len(n)], matrix(f[-seq_len(2 * n)], k, n, byrow = TRUE))
  })
  cat(sprintf("Sobol indices from %d runs of %d years\n", length(runs), years))
  cat(sprintf("%-28s", "constant"),
      sprintf("%13s%13s", paste(kOutputs, "S1"), paste(kOutputs, "ST")), "\n", sep = "")
  for (i in seq_len(k)) {
    cat(sprintf("%-28s", kConstants[i]),
        vapply(indices, function(x) sprintf("%13.3f%13.3f", x$s1[i], x$st[i]), ""), "\n", sep = "")
  }
  invisible(indices)
}

if (sys.nframe() == 0L) main()
