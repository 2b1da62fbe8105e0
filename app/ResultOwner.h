// ResultOwner: the study that a result file belongs to.
//
// Studies in one folder share its result files (inter.mdb, inter.plt, ...), so
// a run stamps its outputs with its study's identity: the study's "UniqueID"
// and the bare name of its file (a study without a "UniqueID" goes by its
// file name alone). A result is the open study's when its stamp carries that
// study's ID and file name: a file manager's copy of a study in the same folder
// has the same ID under another name. A stamp that carries an ID but no file
// name (an older version's) goes by the ID alone. Results stamped before stamps
// carried an identity are of unknown owner: they are treated as results always
// were (offered to the study open in their folder, and replaced by its runs
// without a question), since nothing tells whose they are.
#pragma once

#include <QString>

struct ResultOwner {
    QString studyID;   // the study's "UniqueID", trimmed; empty when unknown
    QString studyFile; // the bare name of the study's file ("trial.vxs")

    [[nodiscard]] bool known() const { return !studyID.isEmpty(); }

    // The owner of a study's results from its "UniqueID" and file path; a
    // blank "UniqueID" gives "file:" and the file's bare name as identity.
    [[nodiscard]] static ResultOwner Of(const QString& uniqueID, const QString& studyPath);

    // True when results stamped with `stamped` may be shown as the open
    // study's (ProgramState's openStudy): not known to be another study's
    // (IsOtherStudy).
    [[nodiscard]] static bool IsCurrent(const ResultOwner& stamped);
    // True when both owners are known and differ in ID, or in file name where
    // both carry one.
    [[nodiscard]] static bool IsOtherStudy(const ResultOwner& stamped, const ResultOwner& own);
};
