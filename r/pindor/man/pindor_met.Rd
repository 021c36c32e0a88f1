\name{pindor_met}
\alias{pindor_met}
\alias{pindor_met<-}
\alias{pindor_co2}
\alias{pindor_co2<-}
\alias{pindor_ndep}
\alias{pindor_ndep<-}
\alias{pindor_restart}
\alias{pindor_restart<-}
\title{Weather, annual series and restart record of a run as R values}
\description{
The daily weather of a run as a data frame, which can be replaced; annual CO2
and N-deposition series in place of the annual files; a restart record (as
\code{\link{pindor_run}} returns it) in place of the input restart file.
}
\usage{
pindor_met(run)
pindor_met(run) <- value
pindor_co2(run)
pindor_co2(run) <- value
pindor_ndep(run)
pindor_ndep(run) <- value
pindor_restart(run)
pindor_restart(run) <- value
}
\arguments{
  \item{run}{the inputs of a run, from \code{\link{pindor_read}}.}
  \item{value}{for \code{pindor_met}: a data frame with the columns \code{year},
    \code{yday}, \code{tmax}, \code{tmin} (deg C), \code{tday} (deg C),
    \code{prcp} (cm), \code{vpd} (Pa), \code{swavgfd} (W m-2) and \code{dayl}
    (s), whole years of 365 days (\code{time.metyears} follows the number of
    years); for \code{pindor_co2}: ppm and for \code{pindor_ndep}: kgN m-2
    yr-1, one value per simulated year from \code{time.simstartyear}; for
    \code{pindor_restart}: a raw vector.}
}
\value{
\code{pindor_met}: the days the run uses (those set, or the met file's).
\code{pindor_co2}, \code{pindor_ndep}, \code{pindor_restart}: the series or
record set, or \code{NULL}. The replacement forms change a copy bound to the
same name: other copies of the run stay as they were. Setting a series
switches on its flag (\code{co2.varco2}, \code{ndep.doramp}); setting a restart
record switches on \code{restart.read_restart}.
}
\examples{
run <- pindor_read(system.file("extdata", "c3grass_hamilton.ini", package = "pindor"))
met <- pindor_met(run)
met$tmax <- met$tmax + 2
met$tmin <- met$tmin + 2
pindor_met(run) <- met
pindor_co2(run) <- seq(331, 420, length.out = 50)
}
