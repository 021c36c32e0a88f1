#!/usr/bin/env Rscript
# Reads an output that pindor-export wrote as a NetCDF file with ncdf4 (Debian
# r-cran-ncdf4): its time axis of a 365-day calendar, the year and day of
# each record and a variable with its units, as a data frame; and shows that
# it holds what the run gives in R.
#
# Run from examples/, after the run and its export:
#   ../build/pindor c3grass_hamilton.ini
#   ../build/pindor-export c3grass_hamilton.ini --format netcdf
#   Rscript r/read_netcdf.R [outputs/c3grass_hamilton.dayout.nc] [soilwater]
library(ncdf4)
library(pindor)

main <- function(args = commandArgs(trailingOnly = TRUE)) {
  path <- if (length(args) >= 1) args[1] else "outputs/c3grass_hamilton.dayout.nc"
  variable <- if (length(args) >= 2) args[2] else "soilwater"
  nc <- nc_open(path)
  on.exit(nc_close(nc))
  time <- ncvar_get(nc, "time")
  frame <- data.frame(year = as.integer(ncvar_get(nc, "year")), time = time)
  frame[[variable]] <- as.vector(ncvar_get(nc, variable))
  units <- ncatt_get(nc, variable, "units")$value
  calendar <- ncatt_get(nc, "time", "calendar")$value
  cat(sprintf("%s: %d records of %s (%s), time in %s, calendar %s\n", path, nrow(frame),
              variable, units, ncatt_get(nc, "time", "units")$value, calendar))
  print(head(frame))

  # The same values from a run in R (float32 in both).
  in_r <- pindor_run(pindor_read("c3grass_hamilton.ini"), daily = variable)$daily
  cat("equal to the run in R:", isTRUE(all.equal(frame[[variable]], in_r[[variable]],
                                                   check.attributes = FALSE, tolerance = 0)), "\n")
  invisible(frame)
}

if (sys.nframe() == 0L) main()
