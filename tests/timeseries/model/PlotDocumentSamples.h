// PlotDocumentSamples: plot documents for the document-file tests: a time
// series with two left lines and one right line, and a scatter plot of one
// drug, each with points, date selections, sample rows and tick labels.
#pragma once

#include "timeseries/model/PlotDocument.h"

namespace PlotDocumentSamples {

PlotDocument TimeSeries();
PlotDocument Scatter();

// A document with `lines` left lines of `samples` points and sample rows each.
PlotDocument Large(int lines, int samples);

// Field-by-field comparison; the first difference as text, empty when equal.
QString Difference(const PlotDocument& a, const PlotDocument& b);

} // namespace PlotDocumentSamples
