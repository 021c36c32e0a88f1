# Many runs on several cores give the runs made one by one.

test_that("pindor_run_many on 4 cores equals the runs one by one", {
  dir <- examples_dir()
  run <- pindor_read(file.path(dir, "dbf_oakridge.ini"), set = list(time.simyears = 11))
  runs <- lapply(c(22, 25, 28, 31, 34, 37), function(cn) pindor_set(run, epc.leaf_cn = cn))
  runs[[7]] <- pindor_set(run, met.file = "met/missing.mtc")
  many <- pindor_run_many(runs, cores = 4, daily = "daily_npp")
  alone <- lapply(runs[1:6], pindor_run, daily = "daily_npp")
  expect_identical(many[1:6], alone)
  expect_s3_class(many[[7]], "pindor_error")
})
