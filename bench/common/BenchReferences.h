// BenchReferences: the physical references the analysis run's steps are
// measured beside, shared by the benchmarks that time those steps.
#pragma once

#include <QString>

namespace BenchReferences {

// Seconds of a plain copy of the file (1 MiB blocks, flushed to the page
// cache); the copy is removed again.
double CopyFile(const QString& path);

// Seconds of a raw load of the rows of a table database into a new one: each
// table created as it stands, its rows bound from memory into one prepared
// statement of 64 rows (a single-row one for the rest) in one transaction, no
// journal, no syncing. Only the creating, binding, stepping and the commit are
// timed; the rows are read out of the database beforehand in slices of 65,536
// so the reference needs little memory.
double RawLoad(const QString& databasePath);

} // namespace BenchReferences
