// DrugRole: the names of each drug role.
#include "studydb/DrugRole.h"

#include "engines/common/EngineInputs.h"

namespace {

// One row of the name table: a role, its Drug column and its engine input file.
struct Names {
    DrugRole::Role role;
    const char* field;
    const char* engineFile;
};

// In the order of DrugRole::Role.
constexpr Names Roles[] = {
    {DrugRole::Background, "Background", EngineInputs::kBackgroundFile},
    {DrugRole::Comparator, "Comparator", EngineInputs::kComparatorFile},
    {DrugRole::Intra, "Intra", EngineInputs::kIntraDrugsFile},
};

// NamesOf indexes the table by the enumerator, so each row must sit at its role's value;
// reordering only one of the enum or the table then fails to build.
static_assert(Roles[DrugRole::Background].role == DrugRole::Background
    && Roles[DrugRole::Comparator].role == DrugRole::Comparator
    && Roles[DrugRole::Intra].role == DrugRole::Intra);

// Background is 0, Comparator 1 and Intra 2, so each value picks its own row.
[[nodiscard]] const Names& NamesOf(DrugRole::Role role)
{
    return Roles[role];
}

} // namespace

QString DrugRole::field() const
{
    return QString::fromLatin1(NamesOf(role).field);
}

QString DrugRole::engineFile() const
{
    return QString::fromLatin1(NamesOf(role).engineFile);
}
