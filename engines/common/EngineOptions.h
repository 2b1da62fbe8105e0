// EngineOptions: the four options of options.set as an engine run reads them.
#pragma once

struct EngineOptions {
    long long backgroundMinimum = 100; // least total number at risk for limits and trends
    long long sort = 0;                // 0 adverse-event major, any other value drug major
    long long trendConfLevel = 99;     // 95 selects the 95 % level, any other value 99
    long long trendEstimator = 0;      // 1 Mann-Kendall, any other value Sen's test

    [[nodiscard]] bool adverseEventMajor() const { return sort == 0; }
    [[nodiscard]] bool mannKendall() const { return trendEstimator == 1; }
    // The confidence level in use: 95 or 99.
    [[nodiscard]] int confidenceLevel() const { return trendConfLevel == 95 ? 95 : 99; }
};
