// StudyOpenerFixture: what the tests of opening studies share: the frame of a
// test class (a work folder, scripted prompts, a wrapper, a recent list and an
// opener whose new processes are only recorded), and the test program started
// again as another process of the program (holding a study, crashing inside a
// transaction, or launching a second time).
#pragma once

#include "WorkFolder.h"
#include "platform/Prompt.h"

#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

class ScriptedPrompts;
class StudyOpener;
class clsDB32API;
class clsDBWrapper;
class clsMRU;

namespace StudyOpenerFixture {

// The working folder each test starts in.
extern const QString StartFolder;

// The environment variables that start the test program as a helper process:
// HoldVariable opens the study it names, says "open", says "raised" whenever
// asked to come forward, and closes the study when its input ends;
// TearVariable opens the study (answering No to a backup question), says
// "asked:" and the questions asked, writes half a transaction and says
// "torn", then waits to be killed; LaunchVariable asks to open the study with
// every question answered by its default button, says "handed over" when it
// went to its holder, then "asked:" and the questions, then "open" or
// "not open".
extern const char HoldVariable[];
extern const char TearVariable[];
extern const char LaunchVariable[];

// Runs the helper process that the environment asks for and answers true with
// its exit code in *exitCode; false when the program runs as a test.
bool RunHelper(int argc, char** argv, int* exitCode);

// Waits for a line from a helper process; empty after 10 s without one.
QByteArray lineFrom(QProcess& process);

// Fifty reports put in the study file, as an earlier session left them.
void addFiftyRecords(const QString& file);
// Fifty reports merged into the study open in the program, as a merge adds them.
void mergeFifty(clsDB32API& study);

// Answers from the script; the first message starts a second launch of the
// program on a study and waits (with events running, as a message box lets
// them run) until it has ended, keeping what it said.
class LaunchDuringQuestion final : public Prompt::PromptBackend {
public:
    LaunchDuringQuestion(ScriptedPrompts& script, const QString& study);
    ~LaunchDuringQuestion() override;
    Prompt::Answer message(const Prompt::Message& m) override;
    Prompt::FileChoice file(const Prompt::FileRequest& r) override;
    Prompt::ColourChoice colour(const QString& t, const QColor& c) override;
    Prompt::FontChoice font(const QString& t, const QFont& f) override;

    QStringList said; // the second launch's lines

private:
    ScriptedPrompts& script;
    QString study;
    bool launched = false;
};

// The frame of every test class of the opener.
class TestCase : public QObject {
    Q_OBJECT
public:
    TestCase();
    ~TestCase() override;

protected:
    WorkFolder work;
    std::unique_ptr<ScriptedPrompts> prompts;
    std::unique_ptr<clsDBWrapper> wrapper;
    std::unique_ptr<clsMRU> mru;
    std::unique_ptr<StudyOpener> opener;
    QList<QStringList> started; // arguments of every process started
    bool startSucceeds = true;  // what starting a process answers

    // A study named name at file (relative to the work folder), its folder made.
    QString study(const QString& file, const QString& name);
    // A study named name made at path with New Study, open here then.
    void newStudy(const QString& path, const QString& name);
    // The files of the work folder or of a folder in it, hidden ones too.
    QStringList filesInFolder(const QString& sub = QString()) const;
    // The recent list as the settings store keeps it.
    QStringList storedRecentList() const;
    // The open study's name, "" when none is open.
    QString openName() const;

private slots:
    void initTestCase();
    void init();
    void cleanup();
};

} // namespace StudyOpenerFixture
