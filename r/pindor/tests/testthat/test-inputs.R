# Inputs given as R values run as their files do.

test_that("met days, CO2 series and settings as R values run as the files", {
  dir <- examples_dir()
  run <- pindor_read(file.path(dir, "c3grass_hamilton.ini"))
  from_files <- pindor_run(run, daily = c("soilwater", "tavg"), monthly = FALSE,
                           annual_average = FALSE)
  met <- pindor_met(run)
  expect_identical(names(met), c("year", "yday", "tmax", "tmin", "tday", "prcp", "vpd",
                                 "swavgfd", "dayl"))
  expect_identical(nrow(met), 5L * 365L)
  co2 <- read.table(file.path(dir, "co2", "co2_1975_2024.txt"))[[2]]
  arrays <- pindor_set(run, met.file = "met/none.mtc", co2.file = "co2/none.txt")
  pindor_met(arrays) <- met
  pindor_co2(arrays) <- co2
  expect_identical(pindor_co2(arrays), co2)
  from_arrays <- pindor_run(arrays, daily = c("soilwater", "tavg"), monthly = FALSE,
                            annual_average = FALSE)
  expect_identical(from_arrays$daily, from_files$daily)
  expect_identical(from_arrays$annual, from_files$annual)

  # Warmer weather changes the run; the inputs it was made from stay as they were.
  warmer <- run
  met$tmax <- met$tmax + 2
  pindor_met(warmer) <- met
  expect_false(identical(pindor_run(warmer, daily = "tavg")$daily$tavg,
                         from_files$daily$tavg))
  expect_identical(pindor_run(run, daily = c("soilwater", "tavg"), monthly = FALSE,
                              annual_average = FALSE)$daily, from_files$daily)
})

test_that("a run read with a relative directory runs the same after setwd()", {
  dir <- examples_dir()
  old <- setwd(dir)
  on.exit(setwd(old))
  run <- pindor_read("c3grass_hamilton.ini")
  here <- pindor_run(run, annual = "soilc")$annual
  setwd(tempdir())
  expect_identical(pindor_run(run, annual = "soilc")$annual, here)
})

test_that("the outputs are laid out by year, day or month and date", {
  dir <- examples_dir()
  result <- pindor_run(pindor_read(file.path(dir, "c3grass_hamilton.ini")),
                       daily = c("tavg", "soilwater"), monthly = "tavg", annual = "soilwater")
  daily <- result$daily
  expect_identical(names(daily), c("year", "yday", "date", "tavg", "soilwater"))
  expect_identical(attr(daily$soilwater, "units"), "kg m-2")
  # 1976 is a leap year: its day 60 is 1 March in the model's 365-day year.
  row <- which(daily$year == 1976 & daily$yday == 60)
  expect_identical(daily$date[row], as.Date("1976-03-01"))
  expect_identical(daily$date[nrow(daily)], as.Date("2024-12-31"))
  expect_identical(names(result$monthly), c("year", "month", "date", "tavg"))
  expect_identical(result$monthly$date[14], as.Date("1976-02-01"))
  expect_identical(names(result$annual), c("year", "date", "soilwater"))
  expect_identical(result$annual_text$year, 1975:2024)
  expect_true(all(c("ann.PRCP", "ann.NPP") %in% names(result$annual_text)))
  expect_null(result$spinup_years)
})

test_that("the tables list the parameters and outputs", {
  parameters <- pindor_parameters()
  expect_true(all(c("epc.leaf_cn", "met.file") %in% parameters$name))
  outputs <- pindor_outputs()
  expect_identical(outputs$label[outputs$code == 20], "soilwater")
  expect_false(anyDuplicated(outputs$label) > 0)
  expect_identical(as.character(packageVersion("pindor")), pindor_version())
})
