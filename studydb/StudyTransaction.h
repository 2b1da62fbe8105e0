// StudyTransaction: one level of the study object's nested transactions, rolled
// back when the guard goes out of scope uncommitted (an exception, an early
// return), so that a failed change leaves the study as it was.
//
// The guard works through clsDB32API's BeginTrans, CommitTrans and
// RollbackTrans and so nests with every level opened there, by guards or by
// hand. It owns the levels above the depth it found: committing releases them,
// and an uncommitted guard rolls each of them back, innermost first.
#pragma once

#include <functional>

class clsDB32API;

class StudyTransaction {
public:
    // Opens one level. With no study open nothing is opened and the guard is
    // inactive: commit and the destructor then do nothing.
    explicit StudyTransaction(clsDB32API& study);
    // Opens nothing: guards the levels that the code after it opens and may
    // commit and reopen itself (a merge batch commits in steps). Whatever of
    // them is still open when the guard ends uncommitted is rolled back.
    struct LaterLevels { };
    StudyTransaction(clsDB32API& study, LaterLevels);
    ~StudyTransaction();
    StudyTransaction(const StudyTransaction&) = delete;
    StudyTransaction& operator=(const StudyTransaction&) = delete;

    [[nodiscard]] bool isActive() const { return active; }
    // Commits the guarded levels; the guard is then inactive. A failing commit
    // throws DatabaseError and leaves the guard active, so the levels are rolled
    // back when it ends.
    void commit();
    // commit, the outermost level committed with beat called meanwhile
    // (clsDB32API::CommitTrans).
    void commit(const std::function<void()>& beat);
    // Leaves the guarded levels open for a later CommitTrans (a batch that a
    // matching end call commits); the guard is then inactive.
    void keepOpen() { active = false; }

private:
    clsDB32API& study; // the study whose levels are guarded
    int outerDepth;    // depth before the guarded levels
    bool active;       // still responsible for the levels above outerDepth
};
