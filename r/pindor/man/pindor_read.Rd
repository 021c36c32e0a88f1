\name{pindor_read}
\alias{pindor_read}
\alias{print.pindor_run}
\title{Read the inputs of a Pindor run}
\description{
Reads an initialization file and the epc file it names, and applies settings
by parameter name, as the command line's \code{--set} does. The result is the
inputs of one run, a value: \code{\link{pindor_set}} and the replacement
functions return changed copies of it and \code{\link{pindor_run}} runs it.
}
\usage{
pindor_read(init, set = list(), base_dir = dirname(init))
}
\arguments{
  \item{init}{the initialization file.}
  \item{set}{a named list of settings, e.g. \code{list(epc.leaf_cn = 30)}: a
    number, a character string, or a vector of output codes for a code list.
    \code{\link{pindor_parameters}()} lists the names.}
  \item{base_dir}{the directory the file names inside the initialization file
    are taken from (by default the file's own directory).}
}
\value{An object of class \code{pindor_run}.}
\details{
An initialization file that cannot be read is no error here: the run reports
it, as the command line does. An unknown name (the closest names are given), a
value of the wrong type or a line the files lack is a condition of class
\code{pindor_error}.
}
\seealso{\code{\link{pindor_run}}, \code{\link{pindor_set}}}
\examples{
init <- system.file("extdata", "c3grass_hamilton.ini", package = "pindor")
run <- pindor_read(init, set = list(epc.leaf_cn = 30))
run
}
