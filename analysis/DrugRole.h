// DrugRole: the three roles a drug can be selected for in an analysis, and every name a role
// goes by on its way from the Settings menu to the engines: the Drug column that marks the
// role in the study ("Background"), the selection list an analysis run writes of it
// (BackgroundDrugs) and the engine input file that list goes to (up.sit). Each is written
// down once, in DrugRole.cpp. The menu commands hand the role itself to the drug dialog and
// on to the time-series window's drug picker; the dialog, the study's lists and the run ask
// it for its names.
#pragma once

#include <QString>

namespace TravenorDB {
enum SelectionListKind : int; // analysis/TravenorDB.h
}

class DrugRole {
public:
    enum Role {
        Background, // the group of drugs an inter-drug run compares each comparator with
        Comparator, // a drug an inter-drug run compares with the background
        Intra,      // a drug an intra-drug run follows over time
    };

    constexpr DrugRole(Role role) : role(role) { }

    Role value() const { return role; }
    // The Drug column whose flag marks the drugs of the role: "Background", "Comparator",
    // "Intra". The study's file keeps these names.
    QString field() const;
    // The selection list of the role's drugs: BackgroundDrugs, ComparatorDrugs, IntraDrugs.
    TravenorDB::SelectionListKind list() const;
    // The engine input file the list is written to: up.sit, down.sit, well.sit.
    QString engineFile() const;

    friend bool operator==(DrugRole a, DrugRole b) { return a.role == b.role; }

private:
    Role role;
};
