// DrugRole: the three roles a drug can be selected for in an analysis, and every name a role
// goes by on its way from the Settings menu to the engines: the Drug column that marks the
// role in the study ("Background") and the engine input file an analysis run writes the
// role's drugs to (up.sit). Each is written down once, in DrugRole.cpp. The menu commands
// hand the role itself to the drug dialog and on to the time-series window's drug picker;
// the dialog hands it to the study, which stores the choice in the role's column, and the run
// to the writer of the role's engine file.
#pragma once

#include <QString>

class DrugRole {
public:
    enum Role {
        Background, // the group of drugs an inter-drug run compares each comparator with
        Comparator, // a drug an inter-drug run compares with the background
        Intra,      // a drug an intra-drug run follows over time
    };

    constexpr DrugRole(Role role) : role(role) { }

    [[nodiscard]] Role value() const { return role; }
    // The Drug column whose flag marks the drugs of the role: "Background", "Comparator",
    // "Intra". The study's file keeps these names.
    [[nodiscard]] QString field() const;
    // The engine input file the role's drugs are written to: up.sit, down.sit, well.sit.
    [[nodiscard]] QString engineFile() const;

    friend bool operator==(DrugRole a, DrugRole b) { return a.role == b.role; }

private:
    Role role;
};

// Every role, in the order of DrugRole::Role.
inline constexpr DrugRole DrugRoles[]
    = {DrugRole::Background, DrugRole::Comparator, DrugRole::Intra};
