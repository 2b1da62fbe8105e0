# intra_base_r.R: the intra-drug engine's work on bench_Engines' inputs, written in base R
# as an analyst would write it, for bench_Engines to time beside the engine (run on
# demand only; nothing in the build or the tests needs R).
#
# It reads data.in and the adverse-event and drug lists, and for every adverse event and
# drug pair (adverse event major) builds the series of its reports, the window's totals and
# rate, the Poisson upper limit of the latest report, the trend (Sen's slope with its
# confidence limits from the variance of Mann-Kendall's S, corrected for ties), the table
# row, and the graph block (status, titles, series labels, value and date axes, point and
# base lines, limit lines), written to intra_r.tbl and intra_r.plt. The inputs' windows
# span every report, so every report lies inside its window.
#
# Usage: Rscript intra_base_r.R <working folder>

args <- commandArgs(trailingOnly = TRUE)
folder <- args[1]

codeNames <- function(file, width) {
  lines <- readLines(file.path(folder, file))[-1]
  list(code = as.integer(substr(lines, 1, 8)), name = substr(lines, 10, 9 + width))
}
aeList <- codeNames("pcode.in", 64)
drugList <- codeNames("well.sit", 32)

lines <- readLines(file.path(folder, "data.in"))
ae <- match(as.integer(substr(lines, 2, 9)), aeList$code)
drug <- match(as.integer(substr(lines, 11, 18)), drugList$code)
aes <- as.numeric(substr(lines, 19, 38))
atRisk <- as.numeric(substr(lines, 39, 58))
date <- as.integer(substr(lines, 60, 67))
keep <- !is.na(ae) & !is.na(drug)
year <- date %/% 10000
month <- (date %/% 100) %% 100
day <- date %% 100
daysBefore <- c(0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334)
leap <- year %% 4 == 0
time <- ifelse(!leap, year + (day + daysBefore[month] - 1) / 365,
  ifelse(month <= 2, year + (day + daysBefore[month] - 1) / 366,
    year + (day + daysBefore[month]) / 366))
plotTime <- year + (month - 1) / 12 + 0.03125 * day / 12
rate <- ifelse(atRisk > 0, aes / atRisk * 1000, 0)

pair <- (ae - 1L) * length(drugList$code) + drug
order <- order(pair, date)
order <- order[keep[order]]
pairOf <- pair[order]
firsts <- which(!duplicated(pairOf))
lasts <- c(firsts[-1] - 1L, length(order))
lastRow <- order[lasts]
pairs <- factor(pairOf, levels = unique(pairOf))
pa <- ae[lastRow]; pd <- drug[lastRow]

# The table rows, all pairs at once.
x <- rowsum(aes[order], pairOf, reorder = FALSE)[, 1]
n <- rowsum(atRisk[order], pairOf, reorder = FALSE)[, 1]
z <- local({ p <- 0.05; t <- sqrt(-log(4 * p * (1 - p))); (0.0262 * t + 1) * (1.238 * t) })
critical <- 2.326
rateText <- function(x, n) ifelse(n > 0, sprintf("%10.3f", x / n * 1000), strrep(" ", 10))
sufficient <- n >= 100
q <- atRisk[lastRow] / n
limit <- ifelse(sufficient, q * x + q * z^2 / 2 + z * q * sqrt(pmax(0, x * (1 + 1 / q) + z^2 / 4)), 0)
exceeds <- sufficient & limit < aes[lastRow]
names <- sprintf("%-64s & %-32s & %8.0f & %8.0f & ", aeList$name[pa], drugList$name[pd], x, n)
latest <- sprintf(" & %8.0f & %8.0f & %s & ", aes[lastRow], atRisk[lastRow], rateText(aes[lastRow], atRisk[lastRow]))
tableRows <- ifelse(sufficient,
  paste0(names, rateText(x, n), sprintf(" & %10.3f & ", limit), rateText(limit, atRisk[lastRow]),
    latest, sprintf("%-3s\\\\", ifelse(exceeds, "**", ""))),
  paste0(names, strrep(" ", 10), " & ", strrep(" ", 10), " & ", strrep(" ", 10), latest, "*  \\\\"))

# The trend of each pair with enough at risk: Sen's slope and its lower confidence limit.
senLower <- function(x, t) {
  m <- length(x)
  if (m < 4) return(0)
  upper <- upper.tri(matrix(0, m, m))
  dt <- outer(t, t, "-")[upper]
  slopes <- ifelse(dt != 0, outer(x, x, "-")[upper] / dt, 0)
  ties <- tabulate(match(x, x))
  variance <- (m * (m - 1) * (2 * m + 5) - sum(ties * (ties - 1) * (2 * ties + 5))) / 18
  rank <- min(max(round((length(slopes) - critical * sqrt(variance)) / 2), 1), length(slopes))
  sort(slopes, partial = rank)[rank]
}
rows <- split(order, pairs)
lower <- numeric(length(rows))
lower[sufficient] <- vapply(rows[sufficient], function(r) senLower(rate[r], time[r]), 0)
status <- as.integer(lower > 0 | exceeds)

# The graph blocks: the point and base lines of all pairs formatted at once, then each
# pair's block put together.
valueAxisTop <- function(v) {
  members <- as.vector(outer(c(1, 2, 5), 10^(-3:10)))
  vapply(v, function(value) if (value <= 0.001) 0.001 else if (value > 5e10) value
    else members[members >= value][1], 0)
}
axisLabels <- function(top) {
  values <- top - (0:10) * top / 10
  paste0(" ", if (top >= 50) sprintf("%10.0f", values) else if (top >= 10) sprintf("%8.1f  ", values)
    else if (top >= 1) sprintf("%8.2f  ", values) else sprintf("%8.4f  ", values))
}
limitRate <- ifelse(limit != 0, limit / atRisk[lastRow] * 1000, 0)
top <- valueAxisTop(pmax(tapply(rate[order], pairs, max), limitRate))
firstYear <- tapply(year[order], pairs, min)
lastYear <- tapply(year[order], pairs, max)
xs <- plotTime[order]
xs <- ifelse(xs == rep(firstYear, lasts - firsts + 1), xs + 0.001, xs)
ys <- rate[order] / rep(top, lasts - firsts + 1)
pointLines <- split(sprintf("%15.6f%15.6f   1", xs, ys), pairs)
baseLines <- split(sprintf("%15.6f%15.6f   5", xs, 0), pairs)
plotBlocks <- lapply(seq_along(rows), function(k) {
  labels <- c("DETECT ", if (exceeds[k]) "EXCEEDANCE", if (sufficient[k]) "POISSON",
    if (lower[k] > 0) "SIG. TREND")
  years <- seq(firstYear[k], lastYear[k])
  c(sprintf(" %d", status[k]), sprintf("%-64s", aeList$name[pa[k]]),
    sprintf("FOR DRUG %-32s", drugList$name[pd[k]]),
    sprintf(" %d", length(labels)), paste0(" ", labels), " AE Rate/1000",
    " 11", axisLabels(top[k]),
    sprintf(" %d", length(years) + 1), sprintf(" %-10d", years), sprintf(" %10s", ""),
    sprintf(" %-10s", rep("", length(years))), sprintf(" %10s", ""),
    sprintf(" %d", length(rows[[k]])), pointLines[[k]], baseLines[[k]],
    " 2", sprintf("%15.6f%15.6f", c(firstYear[k], xs[lasts[k]], 2001, 2011),
      c(limitRate[k], limitRate[k], top[k], top[k]) / top[k]))
})
writeLines(tableRows, file.path(folder, "intra_r.tbl"), sep = "\r\n")
writeLines(unlist(plotBlocks), file.path(folder, "intra_r.plt"), sep = "\r\n")
