// TableFixture: result table databases made the program's way, by converting
// a table file of tests/results/tables/data in a working folder.
#pragma once

#include <QString>

namespace TableFixture {

// Makes `folder` the working folder, copies the data file `fixture` into it as
// `tableFileName` ("intra.tbl") and converts it; answers the database's path,
// "" when the conversion failed.
QString Convert(const QString& folder, const QString& fixture, const QString& tableFileName);

// A whole, stamped table database without data tables (no conversion makes
// one, but a reader must cope): `name` in `folder`; its path, "" on failure.
QString EmptyDatabase(const QString& folder, const QString& name);

} // namespace TableFixture
