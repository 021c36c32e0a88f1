\name{pindor_run}
\alias{pindor_run}
\title{Run Pindor in memory}
\description{
Runs the inputs in this R process and returns their outputs as data frames.
Nothing is printed; a failed run is a condition of class \code{pindor_error}
carrying the model's own message, and the session goes on.
}
\usage{
pindor_run(run, daily = NULL, monthly = NULL, annual_average = NULL,
           annual = NULL, files = FALSE, warnings = TRUE)
}
\arguments{
  \item{run}{the inputs of a run, from \code{\link{pindor_read}}.}
  \item{daily, monthly, annual_average, annual}{the daily, monthly-average,
    annual-average and annual outputs: \code{NULL} as the initialization file
    has them; \code{TRUE} on with its codes; \code{FALSE} off; or the
    variables to give (labels as \code{\link{pindor_outputs}()} gives them,
    \code{"record.field"}, or codes). The first three share the daily code
    list: the run's list holds the variables of all of them and each data
    frame shows its own.}
  \item{files}{also write the output files, the restart file and the run
    record, as the command line does.}
  \item{warnings}{give the run's warnings (in \code{warnings}).}
}
\value{
A list:
  \item{daily, monthly, annual_average, annual}{data frames (\code{NULL} for an
    output that is off) with the columns \code{year}, \code{yday} (daily) or
    \code{month} (monthly) and \code{date}, then one column per variable by its
    label, in the order asked (by default that of the initialization file),
    each with its unit as the attribute \code{"units"}. The model's year has
    365 days: \code{date} passes over 29 February. It is the first day of the
    period, the last day of the year for \code{annual} (the values at the end
    of the year), and \code{NA} in a spinup, whose years count from 0.}
  \item{annual_text}{the annual text file's rows as a data frame, its column
    names made syntactic (\code{ann.NPP}).}
  \item{restart}{the restart record written (a raw vector) or \code{NULL}.}
  \item{messages, warnings}{the model's messages, as the command line prints
    them on standard output, and its warnings and explanations.}
  \item{spinup_years, spinup_trend}{the years a spinup ran and the trend at
    which it stopped (kgC m-2 yr-1); \code{NULL} for a normal run.}
  \item{run_record}{the run record (JSON text) when files were written.}
}
\details{The values are the float32 values of the command line's binary files,
bit for bit.}
\seealso{\code{\link{pindor_run_many}}}
\examples{
run <- pindor_read(system.file("extdata", "c3grass_hamilton.ini", package = "pindor"))
result <- pindor_run(run, daily = c("soilwater", "daily_npp"), monthly = FALSE)
head(result$daily)
attr(result$daily$daily_npp, "units")
tryCatch(pindor_run(pindor_set(run, met.file = "missing.mtc")),
         pindor_error = function(e) conditionMessage(e))
}
