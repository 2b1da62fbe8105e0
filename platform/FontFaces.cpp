// FontFaces: the named faces and their Liberation twins.
#include "platform/FontFaces.h"

#include <QFont>
#include <QStringList>

#include <array>
#include <utility>

namespace FontFaces {

namespace {

// Each face with the family it is drawn in; Install and Installed both read this table, so a pair
// added here serves both.
const std::array<std::pair<const char*, const char*>, 3> Twins {{
    {"Arial", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
}};

} // namespace

void Install()
{
    for (const auto& [face, twin] : Twins) {
        const QString name = QLatin1String(face);
        // The check keeps a second Install from adding the twin to the substitution list again.
        if (!QFont::substitutes(name).contains(QLatin1String(twin)))
            QFont::insertSubstitution(name, QLatin1String(twin));
    }
}

QString Installed(const QString& face)
{
    // Trimmed only for the comparison: a face not in the table comes back as given, spaces
    // included.
    const QString name = face.trimmed();
    for (const auto& [named, twin] : Twins)
        if (name.compare(QLatin1String(named), Qt::CaseInsensitive) == 0)
            return QLatin1String(twin);
    return face;
}

} // namespace FontFaces
