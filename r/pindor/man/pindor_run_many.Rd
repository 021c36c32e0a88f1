\name{pindor_run_many}
\alias{pindor_run_many}
\title{Run many inputs on several cores}
\description{
Runs a list of inputs with \code{\link[parallel]{mclapply}} (forked processes;
one process when \code{cores} is 1) and returns their results in order.
}
\usage{
pindor_run_many(runs, cores = 1L, ...)
}
\arguments{
  \item{runs}{a list of inputs from \code{\link{pindor_read}}.}
  \item{cores}{the number of processes.}
  \item{...}{the outputs and options of \code{\link{pindor_run}}, the same
    for every run.}
}
\value{A list of the results of \code{\link{pindor_run}}, one per run; the
element of a run that failed is its \code{pindor_error} condition, so that one
failure does not lose the other runs.}
\examples{
run <- pindor_read(system.file("extdata", "dbf_oakridge.ini", package = "pindor"),
                   set = list(time.simyears = 11))
runs <- lapply(c(20, 25, 30), function(cn) pindor_set(run, epc.leaf_cn = cn))
results <- pindor_run_many(runs, cores = 1, annual = "soilc")
sapply(results, function(r) tail(r$annual$soilc, 1))
}
