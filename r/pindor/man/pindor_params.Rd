\name{pindor_params}
\alias{pindor_params}
\alias{pindor_set}
\title{Parameters of a run, by name}
\description{
\code{pindor_params} gives every parameter of a run's files by its table name,
as a named list: integers and flags as integers, reals as doubles, file names
and words as character strings, code lists as integer vectors.
\code{pindor_set} returns a copy of the run with parameters set, as the
command line's \code{--set NAME=VALUE} sets them.
}
\usage{
pindor_params(run)
pindor_set(run, ...)
}
\arguments{
  \item{run}{the inputs of a run, from \code{\link{pindor_read}}.}
  \item{...}{settings \code{name = value}: a number (written as the shortest
    text that reads back to the same double), a character string, or a vector
    of codes for \code{output.daily_codes} and \code{output.annual_codes}.}
}
\value{A named list (\code{pindor_params}); a \code{pindor_run} (\code{pindor_set}).
A refused setting is a condition of class \code{pindor_error}.}
\seealso{\code{\link{pindor_parameters}} for the meaning, unit and plausible
range of each name.}
\examples{
run <- pindor_read(system.file("extdata", "dbf_oakridge.ini", package = "pindor"))
pindor_params(run)$epc.leaf_cn
run2 <- pindor_set(run, epc.leaf_cn = 30, time.simyears = 10)
pindor_params(run2)$time.simyears
}
