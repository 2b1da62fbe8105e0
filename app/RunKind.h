// RunKind: the two kinds of analysis run. An inter-drug run compares each
// comparator drug with a background group of drugs; an intra-drug run follows
// each drug over time. Each kind has its own engine input files, result files
// and result windows.
#pragma once

enum class RunKind { Inter, Intra };
