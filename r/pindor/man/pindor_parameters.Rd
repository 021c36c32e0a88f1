\name{pindor_parameters}
\alias{pindor_parameters}
\alias{pindor_outputs}
\alias{pindor_version}
\title{The tables of parameters and output variables}
\description{
\code{pindor_parameters} lists every parameter a run's files hold, by the name
\code{\link{pindor_set}} takes: its file, block and line, type, unit,
plausible range, meaning, the limits its reader enforces, the basis of its
range and its sources, and the flag that decides whether the line is read.
\code{pindor_outputs} lists every output variable: its code, its label (the
column name in \code{\link{pindor_run}}'s data frames), the record and field
that hold it, its units, meaning and CF standard name.
\code{pindor_version} is the version of the Pindor library the package runs.
}
\usage{
pindor_parameters()
pindor_outputs()
pindor_version()
}
\value{Data frames, one row per parameter or variable; a character string.}
\examples{
head(pindor_parameters()[, c("name", "unit", "min", "max")])
subset(pindor_outputs(), label \%in\% c("soilwater", "daily_npp"))
pindor_version()
}
