// DrugRole: the names of each drug role.
#include "analysis/DrugRole.h"

#include "analysis/TravenorDB.h"
#include "engines/common/EngineInputs.h"

namespace {

// One row of a role's names. The Latin-1 texts become QStrings only when asked for.
struct Names {
    DrugRole::Role role;
    const char* field;
    TravenorDB::SelectionListKind list;
    const char* engineFile;
};

// In the order of DrugRole::Role.
constexpr Names Roles[] = {
    {DrugRole::Background, "Background", TravenorDB::BackgroundDrugs,
        EngineInputs::kBackgroundFile},
    {DrugRole::Comparator, "Comparator", TravenorDB::ComparatorDrugs,
        EngineInputs::kComparatorFile},
    {DrugRole::Intra, "Intra", TravenorDB::IntraDrugs, EngineInputs::kIntraDrugsFile},
};

// NamesOf indexes Roles by the enum value, so each row must sit at its role's index. Reordering
// Role or Roles alone fails the build here.
static_assert(Roles[DrugRole::Background].role == DrugRole::Background
    && Roles[DrugRole::Comparator].role == DrugRole::Comparator
    && Roles[DrugRole::Intra].role == DrugRole::Intra);

const Names& NamesOf(DrugRole::Role role)
{
    // This is a direct index with no bounds check: role must be one of the three enumerators.
    return Roles[role];
}

} // namespace

QString DrugRole::field() const
{
    return QString::fromLatin1(NamesOf(role).field);
}

TravenorDB::SelectionListKind DrugRole::list() const
{
    return NamesOf(role).list;
}

QString DrugRole::engineFile() const
{
    return QString::fromLatin1(NamesOf(role).engineFile);
}
