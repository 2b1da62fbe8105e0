# intra_base_r.R: the intra-drug engine's work on bench_Engines' inputs, written in base R
# as an analyst would write it, for bench_Engines to time beside the engine (run on
# demand only; nothing in the build or the tests needs R).
#
# It reads data.in and the adverse-event and drug lists, and for every adverse event and
# drug pair (adverse event major) builds the series of its reports, the window's totals and
# rate, the Poisson upper limit of the latest report, the trend (the lower confidence limit
# of Sen's slope, from the variance of Mann-Kendall's S corrected for ties), the table row,
# and the graph block (status, titles, series labels, value and date axes, point and base
# lines, limit lines), all pairs at once as vectorised R does it, written to intra_r.tbl
# and intra_r.plt. The inputs' windows span every report (2001 to 2010), so every report
# lies inside its window.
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

# The trend of each pair with enough at risk: Sen's slope's lower confidence limit, for
# all pairs at once. Every two points of a pair give a slope (pairs of the same number of
# points share their index pattern); the slopes sorted within their pair give the rank
# wanted, and the ties of the rates the variance of S.
size <- lasts - firsts + 1L
lower <- numeric(length(firsts))
trended <- which(sufficient & size >= 4)
slopeFrom <- integer(0); slopeTo <- integer(0); slopePair <- integer(0)
for (m in unique(size[trended])) {
  these <- trended[size[trended] == m]
  ij <- combn(m, 2)
  slopeFrom <- c(slopeFrom, rep(firsts[these], each = ncol(ij)) + ij[1, ] - 1L)
  slopeTo <- c(slopeTo, rep(firsts[these], each = ncol(ij)) + ij[2, ] - 1L)
  slopePair <- c(slopePair, rep(these, each = ncol(ij)))
}
dt <- time[order][slopeTo] - time[order][slopeFrom]
slopes <- ifelse(dt != 0, (rate[order][slopeTo] - rate[order][slopeFrom]) / dt, 0)
sorted <- slopes[order(slopePair, slopes)]
slopeStart <- match(trended, sort(slopePair))
inTrend <- rep(seq_along(firsts), size) %in% trended
tiePair <- pairOf[inTrend]
tieRate <- rate[order][inTrend]
tieOrder <- order(tiePair, tieRate)
same <- c(FALSE, diff(tiePair[tieOrder]) == 0 & diff(tieRate[tieOrder]) == 0)
run <- cumsum(!same)
runSize <- tabulate(run)
runPair <- tiePair[tieOrder][!same]
tieTerm <- rowsum(runSize * (runSize - 1) * (2 * runSize + 5), runPair, reorder = FALSE)[, 1]
m <- size[trended]
variance <- (m * (m - 1) * (2 * m + 5) - tieTerm) / 18
count <- m * (m - 1) / 2
rank <- pmin(pmax(round((count - critical * sqrt(variance)) / 2), 1), count)
lower[trended] <- sorted[slopeStart + rank - 1]
status <- as.integer(lower > 0 | exceeds)

# The graph blocks, every line of every block at once: each line is made with its block,
# its part of the block and its place in the part, and the lines are put in that order.
members <- as.vector(outer(c(1, 2, 5), 10^(-3:10)))
limitRate <- ifelse(limit != 0, limit / atRisk[lastRow] * 1000, 0)
highest <- pmax(tapply(rate[order], pairs, max), limitRate)
top <- ifelse(highest <= 0.001, 0.001, ifelse(highest > 5e10, highest,
  members[findInterval(highest, members, left.open = TRUE) + 1]))
firstYear <- as.vector(tapply(year[order], pairs, min))
lastYear <- as.vector(tapply(year[order], pairs, max))
xs <- plotTime[order]
xs <- ifelse(xs == rep(firstYear, size), xs + 0.001, xs)
ys <- rate[order] / rep(top, size)
blocks <- seq_along(firsts)
parts <- list()
part <- function(block, text)
  parts[[length(parts) + 1]] <<- list(block = block, text = rep_len(text, length(block)))
part(blocks, sprintf(" %d", status))
part(blocks, sprintf("%-64s", aeList$name[pa]))
part(blocks, sprintf("FOR DRUG %-32s", drugList$name[pd]))
part(blocks, sprintf(" %d", 1L + exceeds + sufficient + (lower > 0)))
part(blocks, " DETECT ")
part(which(exceeds), " EXCEEDANCE")
part(which(sufficient), " POISSON")
part(which(lower > 0), " SIG. TREND")
part(blocks, " AE Rate/1000")
part(blocks, " 11")
label <- rep(0:10, length(blocks))
labelTop <- rep(top, each = 11)
format <- ifelse(labelTop >= 50, " %10.0f", ifelse(labelTop >= 10, " %8.1f  ",
  ifelse(labelTop >= 1, " %8.2f  ", " %8.4f  ")))
part(rep(blocks, each = 11), sprintf(format, labelTop - label * labelTop / 10))
years <- lastYear - firstYear + 1L
part(blocks, sprintf(" %d", years + 1L))
yearBlock <- rep(blocks, years)
part(yearBlock, sprintf(" %-10d", firstYear[yearBlock] + sequence(years) - 1L))
part(blocks, sprintf(" %10s", ""))
part(yearBlock, sprintf(" %-10s", ""))
part(blocks, sprintf(" %10s", ""))
part(blocks, sprintf(" %d", size))
pointBlock <- rep(blocks, size)
part(pointBlock, sprintf("%15.6f%15.6f   1", xs, ys))
part(pointBlock, sprintf("%15.6f%15.6f   5", xs, 0))
part(blocks, " 2")
limitBlock <- rep(blocks, each = 4)
part(limitBlock, sprintf("%15.6f%15.6f",
  as.vector(rbind(firstYear, xs[lasts], 2001, 2011)),
  as.vector(rbind(limitRate, limitRate, top, top)) / rep(top, each = 4)))
lineBlock <- unlist(lapply(parts, `[[`, "block"))
linePart <- rep(seq_along(parts), vapply(parts, function(p) length(p$text), 0L))
lineText <- unlist(lapply(parts, `[[`, "text"))
writeLines(tableRows, file.path(folder, "intra_r.tbl"), sep = "\r\n")
writeLines(lineText[order(lineBlock, linePart)], file.path(folder, "intra_r.plt"), sep = "\r\n")
