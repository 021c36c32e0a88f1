# Failures are conditions of class pindor_error with the model's message,
# and the session goes on.

test_that("a failing run raises a pindor_error with the model's message", {
  dir <- examples_dir()
  run <- pindor_read(file.path(dir, "c3grass_hamilton.ini"))
  e <- tryCatch(pindor_run(pindor_set(run, met.file = "met/missing.mtc")),
                pindor_error = function(e) e)
  expect_s3_class(e, "pindor_error")
  expect_match(conditionMessage(e), "met/missing.mtc", fixed = TRUE)
  if (nzchar(Sys.getenv("PINDOR"))) {
    stdout <- command_line(dir, c("c3grass_hamilton.ini", "--set", "met.file=met/missing.mtc"))
    expect_identical(conditionMessage(e), sub("\n$", "", stdout))
    expect_identical(e$messages, stdout)
  }
  expect_s3_class(pindor_run(run)$annual, "data.frame")
})

test_that("refused inputs and options are pindor_errors", {
  dir <- examples_dir()
  run <- pindor_read(file.path(dir, "c3grass_hamilton.ini"))
  cases <- list(
    list(function() pindor_set(run, epc.leaf_cm = 30), "epc.leaf_cn"),
    list(function() pindor_set(run, time.simyears = "ten"), "time.simyears"),
    list(function() pindor_read(file.path(dir, "c3grass_hamilton.ini"), set = list(epc.none = 1)),
         "epc.none"),
    list(function() pindor_run(run, daily = "no_such_variable"), "no_such_variable"),
    list(function() pindor_run(run, annual = 99999), "99999"),
    list(function() pindor_restart(run) <- as.raw(1:5), "restart"),
    list(function() pindor_met(run) <- pindor_met(run)[1:100, ], "365"))
  for (case in cases) {
    e <- tryCatch(case[[1]](), pindor_error = function(e) e)
    expect_s3_class(e, "pindor_error")
    expect_match(conditionMessage(e), case[[2]], fixed = TRUE)
  }
})
