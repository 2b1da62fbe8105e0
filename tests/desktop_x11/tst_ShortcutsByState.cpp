// Every shortcut of every window, after every state a user reaches, on a real
// desktop: for the main window and the table, graph and time-series windows,
// each key their menus and help list, pressed after the window was clicked
// into and then left in one state (a lone Alt, a menu closed with Escape, a
// tool window closed by its button or by Escape, the help closed, Print Review
// closed, a run ended, the Display menu opened and the table changed). Each
// case is checked by what the key does: a menu opens, the table or graph
// moves, the window's page opens, the window the key is for shows, the
// command the key stands for runs. The study commands New Study, Open, Edit
// Records and Run Inter-Drug Analysis note that they ran instead of showing
// their windows (what those do once running is not the key's); Merge Data
// shows its real tool window, which is one of the states too.
//
// A child window is checked with another of another kind opened before it,
// whose controls come first in the main window's focus order: keys whose
// place was lost on the way land there, as Qt gives a window without a
// focused control the keys at its first one. The key must then act for the
// window the user left: its page, its menu, its table or graph, and the main
// window's current child still the window when a menu, a window or a command
// shows the key's effect.
//
// Left out: Ctrl+A of the main, table and graph windows, which runs the
// intra-drug analysis and so replaces the results the windows show (a run's
// end is one of the states instead), and in the time-series window Ctrl+X
// (deletes the plot's one series) and F5 (reads the series again, which shows
// nothing new).
#include "DesktopPatience.h"
#include "GraphFixture.h"
#include "ProgramOnDesktop.h"
#include "TestEnvironment.h"
#include "X11Desktop.h"
#include "analysis/forms/EngineWorker.h"
#include "app/forms/Balloon.h"
#include "app/forms/HelpService.h"
#include "app/forms/frmHelp.h"
#include "app/forms/frmMain.h"
#include "results/graphs/forms/frmPlotChild.h"
#include "results/tables/ResultTableModel.h"
#include "results/tables/forms/TableGridView.h"
#include "results/tables/forms/frmTableChild.h"
#include "timeseries/forms/frmTimeChild.h"

#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <memory>

// Where the user left the window before the key.
enum class State {
    Fresh,             // clicked into
    LoneAlt,           // Alt pressed and released alone
    MenuEscaped,       // a menu opened with its key and closed with one Escape
    ToolWindowButton,  // Merge Data opened with its key and closed with its button
    ToolWindowEscape,  // the same, closed with Escape
    HelpClosed,        // F1, and the help window closed
    PrintReviewClosed, // Ctrl+P, and the print window closed with Escape
    RunEnded,          // a run's frame: the progress window, the windows held, then let go
    TableChanged,      // the Display menu opened and closed, then the next table away from
                       // the end the key goes to (Ctrl+F or Ctrl+B)
};
Q_DECLARE_METATYPE(State)

// What the key does.
enum class Effect {
    Page,    // the help shows the window's page
    Menu,    // a menu opens (its object name)
    Opens,   // a window shows (its object name, or any when none is named)
    Runs,    // the main window's command runs (its name in Command)
    Forward, // the table or graph shown moves on
    Back,    // ... moves back
    Selects, // the time-series legend's series become selected (Select All)
    Clears,  // ... unselected (Select None)
};
Q_DECLARE_METATYPE(Effect)

namespace {

struct Key {
    const char* keys;
    Effect effect;
    const char* name; // what opens, or ""
};

// The keys the main window's menus and the help's list of keys name for every
// window that shows the main window's menus.
const Key SharedKeys[] = {
    {"Ctrl+N", Effect::Runs, "NewStudy"},
    {"Ctrl+O", Effect::Runs, "OpenStudy"},
    {"Ctrl+M", Effect::Opens, "frmMergeWizard"},
    {"Ctrl+E", Effect::Runs, "EditDatabase"},
    {"Ctrl+R", Effect::Runs, "RunInter"},
};

// The commands that note that they ran.
const std::pair<const char*, frmMain::Command> NotedCommands[] = {
    {"NewStudy", frmMain::Command::NewStudy},
    {"OpenStudy", frmMain::Command::OpenStudy},
    {"EditDatabase", frmMain::Command::EditDatabase},
    {"RunInter", frmMain::Command::RunInter},
    // Not a key of the rows: noted so that a Ctrl+A that went astray (the
    // time-series window's Select All) runs no analysis.
    {"RunIntra", frmMain::Command::RunIntra},
};

const Key ResultKeys[] = {
    {"F1", Effect::Page, ""},
    {"Alt+P", Effect::Menu, "mnuDisplay"},
    {"Ctrl+P", Effect::Opens, ""},
    {"Shift+Ctrl+P", Effect::Opens, ""},
    {"Ctrl+F", Effect::Forward, ""},
    {"Ctrl+B", Effect::Back, ""},
    {"Ctrl+G", Effect::Opens, ""},
};

const Key GraphKeys[] = {
    {"Ctrl+X", Effect::Forward, ""},
    {"Ctrl+V", Effect::Back, ""},
};

const Key MainKeys[] = {
    {"F1", Effect::Page, ""},
    {"Alt+F", Effect::Menu, "mnuFile"},
};

const Key TimeSeriesKeys[] = {
    {"F1", Effect::Page, ""},
    {"Alt+E", Effect::Menu, "mnuEdit"},
    {"Ctrl+P", Effect::Opens, ""},
    {"F2", Effect::Opens, ""},
    {"Ctrl+A", Effect::Selects, ""},
    {"Ctrl+N", Effect::Clears, ""},
    {"Ctrl+M", Effect::Opens, "frmMergeWizard"},
    {"Ctrl+E", Effect::Runs, "EditDatabase"},
};

// The states' names, in the order of State.
const char* const StateNames[] = {"fresh", "lone Alt", "menu closed with Escape",
    "tool window closed by button", "tool window closed by Escape", "help closed",
    "Print Review closed", "run ended", "Display menu opened, table changed"};

const char* stateName(State state)
{
    return StateNames[int(state)];
}

// The window a step waits for: shown over the program, active, not the main
// window or the help.
QWidget* shownWindow()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal->isActiveWindow() ? modal : nullptr;
    QWidget* active = QApplication::activeWindow();
    if (!active || qobject_cast<frmMain*>(active) || active == frmHelp::Current()
        || active->windowType() == Qt::Popup)
        return nullptr;
    return active;
}

QMenu* openMenu()
{
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// True for the states in which a window of the program took the keys away
// and gave them back as it went.
bool takesTheKeys(State state)
{
    return state == State::ToolWindowButton || state == State::ToolWindowEscape
        || state == State::HelpClosed || state == State::PrintReviewClosed
        || state == State::RunEnded;
}

// The kind of window opened before a child window of kind, where lost keys land.
QString decoyFor(const QString& kind)
{
    return kind == QLatin1String("graph") ? QStringLiteral("table") : QStringLiteral("graph");
}

// The main window's current child window (kept while another window is
// active), or nullptr.
QWidget* currentChild(frmMain* main)
{
    QMdiSubWindow* frame = main->mdiArea()->currentSubWindow();
    return frame ? frame->widget() : nullptr;
}

} // namespace

class tst_ShortcutsByState : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void keyWorks_data();
    void keyWorks();

private:
    // Opens the program with its window of kind, once for the rows of one kind.
    QWidget* windowOf(const QString& kind);
    // The window as the user clicked into it, before the row's state: table
    // or graph number `at` shown, menus and help closed.
    bool clickInto(QWidget* w, int at);
    // back: the table the state changes to (TableChanged) is the one before.
    bool reach(QWidget* w, State state, bool back);
    // Presses keys; a window the key opens (and any it opens in turn) closes
    // once it has shown. Answers the object name of the first, empty when
    // none showed.
    QString pressForWindow(const QString& keys, std::function<void()> close = {});
    bool mergeWindowCloses(bool escape);
    void closeProgram();

    std::unique_ptr<ProgramOnDesktop> program;
    QString programKind;
    QStringList ran; // the noted commands, in order
    QPointer<QWidget> window;
};

void tst_ShortcutsByState::initTestCase()
{
    TestEnvironment::init();
}

void tst_ShortcutsByState::cleanup()
{
    // A failed row leaves the program as it was: the next starts afresh.
    if (QTest::currentTestFailed())
        closeProgram();
}

void tst_ShortcutsByState::cleanupTestCase()
{
    closeProgram();
}

void tst_ShortcutsByState::closeProgram()
{
    // The graph window's scroll tip is kept, hidden, until unloaded.
    Balloon::Unload();
    program.reset();
    programKind.clear();
}

void tst_ShortcutsByState::keyWorks_data()
{
    QTest::addColumn<QString>("kind"); // "main", "table", "graph", "time series"
    QTest::addColumn<State>("state");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<Effect>("effect");
    QTest::addColumn<QString>("name");

    const QList<State> common = {State::Fresh, State::LoneAlt, State::MenuEscaped,
        State::ToolWindowButton, State::ToolWindowEscape, State::HelpClosed, State::RunEnded};
    const auto add
        = [](const QString& kind, const QList<State>& states, const QList<QList<Key>>& keyLists) {
              for (State state : states)
                  for (const QList<Key>& keys : keyLists)
                      for (const Key& key : keys)
                          QTest::addRow("%s, %s, %s", qPrintable(kind), stateName(state), key.keys)
                              << kind << state << QString::fromLatin1(key.keys) << key.effect
                              << QString::fromLatin1(key.name);
          };
    const QList<Key> shared(std::begin(SharedKeys), std::end(SharedKeys));
    const QList<Key> result(std::begin(ResultKeys), std::end(ResultKeys));
    add(QStringLiteral("main"), common,
        {QList<Key>(std::begin(MainKeys), std::end(MainKeys)), shared});
    add(QStringLiteral("table"),
        common + QList<State> {State::PrintReviewClosed, State::TableChanged}, {result, shared});
    add(QStringLiteral("graph"), common + QList<State> {State::PrintReviewClosed},
        {result, QList<Key>(std::begin(GraphKeys), std::end(GraphKeys)), shared});
    add(QStringLiteral("time series"), common,
        {QList<Key>(std::begin(TimeSeriesKeys), std::end(TimeSeriesKeys))});
}

QWidget* tst_ShortcutsByState::windowOf(const QString& kind)
{
    if (program && programKind == kind && (kind == QLatin1String("main") || window))
        return kind == QLatin1String("main") ? program->main() : window.data();
    closeProgram();
    program = std::make_unique<ProgramOnDesktop>();
    if (kind == QLatin1String("graph")) {
        // Two drugs of two adverse events each, so that every move has somewhere to go.
        if (!GraphFixture::write(QDir(program->folder()).filePath(QStringLiteral("intra.plt")),
                GraphFixture::letteredGraphs(
                    {"A1", "A1", "B1", "B1"}, QStringLiteral("FOR DRUG D&"))))
            return nullptr;
    }
    for (const auto& [name, command] : NotedCommands)
        program->main()->setCommand(
            command, [this, name = QString::fromLatin1(name)] { ran << name; });
    if (kind != QLatin1String("main") && !program->open(decoyFor(kind)))
        return nullptr;
    window = kind == QLatin1String("main") ? program->main() : program->open(kind);
    if (window)
        programKind = kind;
    return window;
}

bool tst_ShortcutsByState::clickInto(QWidget* w, int at)
{
    for (int open = 0; open < 4 && openMenu(); ++open) {
        XInput::key(Qt::Key_Escape);
        if (!DesktopPatience::waitFor(
                QStringLiteral("the menu to close on Escape"), [] { return !openMenu(); }))
            return false;
    }
    ProgramOnDesktop::closeHelp();
    if (auto* table = qobject_cast<frmTableChild*>(w)) {
        table->findChild<QScrollBar*>(QStringLiteral("scrPos"))->setValue(at);
        TableGridView* grid = table->grid();
        // A table without rows (the last) is clicked into anywhere.
        const bool rows = table->tableModel()->rowCount() > 0;
        XInput::click(grid->viewport(),
            rows ? grid->visualRect(grid->model()->index(0, 1)).center()
                 : grid->viewport()->rect().center());
        return DesktopPatience::waitFor(
            QStringLiteral("the keys on the table's first row after the click"), [&] {
                return grid->hasFocus() && (!rows || grid->currentTableIndex().row() == 0)
                    && program->main()->isActiveWindow();
            });
    }
    if (auto* graph = qobject_cast<frmPlotChild*>(w))
        graph->findChild<QScrollBar*>(QStringLiteral("scrPos"))->setValue(at);
    if (auto* plot = qobject_cast<frmTimeChild*>(w)) {
        // Into the legend, below its one series (the plot's title box is for
        // typing, which keeps the keys a text box uses); the series then
        // unselected for Select All, selected for Select None.
        QListWidget* left = plot->findChild<QListWidget*>(QStringLiteral("lstLegend0"));
        const QRect room = left->viewport()->rect();
        XInput::click(left->viewport(), QPoint(room.width() / 2, room.height() - 4));
        if (!DesktopPatience::waitFor(QStringLiteral("the keys on the legend after the click"),
                [&] { return left->hasFocus() && program->main()->isActiveWindow(); }))
            return false;
        left->item(0)->setSelected(at > 0);
        return true;
    }
    if (w == program->main())
        XInput::click(program->main()->mdiArea()->viewport());
    else
        ProgramOnDesktop::clickTitle(w);
    return DesktopPatience::waitFor(QStringLiteral("the keys in the window after the click"), [&] {
        return program->main()->isActiveWindow()
            && (w == program->main() || w->isAncestorOf(QApplication::focusWidget()));
    });
}

QString tst_ShortcutsByState::pressForWindow(const QString& keys, std::function<void()> close)
{
    QString first;
    Steps steps;
    steps.when(
        QStringLiteral("a window for ") + keys, [] { return shownWindow() != nullptr; },
        [&] {
            QWidget* shown = shownWindow();
            first = shown->objectName().isEmpty() ? shown->windowTitle() : shown->objectName();
            if (close) {
                close();
                return;
            }
            if (auto* dialog = qobject_cast<QDialog*>(shown))
                dialog->reject();
            else
                shown->close();
        });
    steps.start();
    XInput::key(QKeySequence(keys));
    if (!steps.finish()) {
        qWarning("%s", qPrintable(steps.failure()));
        return {};
    }
    // A window a closing opened in turn (a question) has closed too.
    if (!DesktopPatience::waitFor(QStringLiteral("the windows of ") + keys + " to close",
            [] { return !QApplication::activeModalWidget() && !shownWindow(); }))
        return {};
    return first;
}

bool tst_ShortcutsByState::mergeWindowCloses(bool escape)
{
    const QString shown = pressForWindow(QStringLiteral("Ctrl+M"), [escape] {
        QWidget* wizard = ProgramOnDesktop::topLevel(QStringLiteral("frmMergeWizard"));
        if (escape)
            XInput::key(Qt::Key_Escape);
        else
            XInput::click(wizard->findChild<QPushButton*>(QStringLiteral("cmdOK")));
    });
    return shown == QLatin1String("frmMergeWizard")
        && DesktopPatience::waitFor(QStringLiteral("Merge Data to close"),
            [] { return !ProgramOnDesktop::topLevel("frmMergeWizard"); });
}

bool tst_ShortcutsByState::reach(QWidget* w, State state, bool back)
{
    auto* table = qobject_cast<frmTableChild*>(w);
    switch (state) {
    case State::Fresh:
        return true;
    case State::LoneAlt:
        XInput::key(Qt::Key_Alt);
        return DesktopPatience::waitFor(
            QStringLiteral("the menu bar to take the keys on a lone Alt"),
            [] { return qobject_cast<QMenuBar*>(QApplication::focusWidget()); });
    case State::MenuEscaped:
        XInput::key(QKeySequence(QStringLiteral("Alt+F")));
        if (!DesktopPatience::waitFor(
                QStringLiteral("the menu of Alt+F"), [] { return openMenu(); }))
            return false;
        XInput::key(Qt::Key_Escape);
        return DesktopPatience::waitFor(
            QStringLiteral("the menu to close on Escape"), [] { return !openMenu(); });
    case State::ToolWindowButton:
    case State::ToolWindowEscape:
        return mergeWindowCloses(state == State::ToolWindowEscape);
    case State::HelpClosed:
        XInput::key(Qt::Key_F1);
        if (!DesktopPatience::waitFor(QStringLiteral("the help window after F1"),
                [] { return !ProgramOnDesktop::shownPage().isEmpty(); }))
            return false;
        ProgramOnDesktop::closeHelp();
        return DesktopPatience::waitFor(
            QStringLiteral("the main window active again after the help closed"),
            [this] { return program->main()->isActiveWindow(); });
    case State::PrintReviewClosed: {
        // The table keeps the user's place, printed or not: a cell away from
        // the first, where a table shown afresh would start.
        QModelIndex place;
        if (table) {
            TableGridView* grid = table->grid();
            const int row = std::min(3, table->tableModel()->rowCount() - 1);
            for (int down = 0; down < row; ++down)
                XInput::key(Qt::Key_Down);
            XInput::key(Qt::Key_Right);
            if (!DesktopPatience::waitFor(QStringLiteral("the keys to move the table's cell"), [&] {
                    return grid->currentTableIndex().row() == row
                        && grid->currentTableIndex().column() == 2;
                }))
                return false;
            place = grid->currentTableIndex();
        }
        if (pressForWindow(QStringLiteral("Ctrl+P"), [] { XInput::key(Qt::Key_Escape); }).isEmpty())
            return false;
        if (table && table->grid()->currentTableIndex() != place) {
            qWarning("Print Review closed, the current cell is row %d, column %d",
                table->grid()->currentTableIndex().row(),
                table->grid()->currentTableIndex().column());
            return false;
        }
        return true;
    }
    case State::RunEnded:
        EngineWorker::Run(program->main(), QStringLiteral("Intra-Drug Analysis"),
            QStringLiteral("The analysis engine is running."), [] {});
        return DesktopPatience::waitFor(
            QStringLiteral("the run's windows to close"), [] { return !shownWindow(); });
    case State::TableChanged:
        XInput::key(QKeySequence(QStringLiteral("Alt+P")));
        if (!DesktopPatience::waitFor(
                QStringLiteral("the menu of Alt+P"), [] { return openMenu(); }))
            return false;
        XInput::key(Qt::Key_Escape);
        XInput::key(Qt::Key_Escape);
        if (!DesktopPatience::waitFor(
                QStringLiteral("the menu to close on Escape"), [] { return !openMenu(); }))
            return false;
        XInput::key(QKeySequence(back ? QStringLiteral("Ctrl+B") : QStringLiteral("Ctrl+F")));
        return DesktopPatience::waitFor(
            QStringLiteral("the table to change"), [table] { return table->currentTable() == 1; });
    }
    return false;
}

void tst_ShortcutsByState::keyWorks()
{
    QFETCH(QString, kind);
    QFETCH(State, state);
    QFETCH(QString, keys);
    QFETCH(Effect, effect);
    QFETCH(QString, name);

    QWidget* w = windowOf(kind);
    QVERIFY2(w, "the window did not open");
    auto* table = qobject_cast<frmTableChild*>(w);
    auto* graph = qobject_cast<frmPlotChild*>(w);
    auto* plot = qobject_cast<frmTimeChild*>(w);
    // Where the window stands before the state: Back has a table or graph to
    // go back to. The Display menu opens where the item the key stands for is
    // off (Forward at the last table, Back at the first), and the table
    // changes away from there.
    int at = 0;
    if (state == State::TableChanged)
        at = effect == Effect::Forward ? 2 : 0;
    else if (table)
        at = effect == Effect::Back ? 1 : 0;
    else if (graph)
        at = effect == Effect::Back ? 4 : 1;
    else if (plot)
        at = effect == Effect::Clears ? 1 : 0;
    QVERIFY2(clickInto(w, at), "the window could not be clicked into");
    const QPointer<QWidget> control = QApplication::focusWidget(); // where the click left the keys
    QVERIFY2(reach(w, state, effect == Effect::Forward), "the state was not reached");
    // A window that took the keys away gave them back to the control they
    // were on: a key the control handles itself (Down in the table, a letter
    // in the legend) would act there. A Qt that lost their place hands them
    // to the main window's first control, in the window opened before.
    // The main window alone has no control of the user's: a click into its
    // empty area focuses none.
    if (takesTheKeys(state) && w != program->main())
        DESKTOP_TRY_COMPARE(QApplication::focusWidget(), control.data(),
            QStringLiteral("the keys back on the control they were on (%1)")
                .arg(QString::fromLatin1(stateName(state))));

    const int before = table ? table->currentTable() : graph ? graph->currentGraph() : 0;
    switch (effect) {
    case Effect::Page: {
        // The window's page; where the keys reached the menu bar from no
        // control (the main window alone), the highlighted title's.
        auto* bar = qobject_cast<QMenuBar*>(QApplication::focusWidget());
        const QObject* about = bar && bar->activeAction() && w == program->main()
            ? static_cast<QObject*>(bar->activeAction())
            : w;
        XInput::key(Qt::Key_F1);
        const QUrl page = HelpService::topicUrl(HelpService::contextOf(about));
        DESKTOP_TRY_COMPARE(ProgramOnDesktop::shownPage(), page, QStringLiteral("F1's page"));
        ProgramOnDesktop::closeHelp();
        break;
    }
    case Effect::Menu:
        XInput::key(QKeySequence(keys));
        DESKTOP_TRY_VERIFY(openMenu(), QStringLiteral("the menu of ") + keys);
        QCOMPARE(openMenu()->objectName(), name);
        XInput::key(Qt::Key_Escape);
        DESKTOP_TRY_VERIFY(!openMenu(), QStringLiteral("the menu to close on Escape"));
        break;
    case Effect::Opens: {
        const QString shown = pressForWindow(keys);
        QVERIFY2(!shown.isEmpty(), "no window showed");
        if (!name.isEmpty())
            QCOMPARE(shown, name);
        break;
    }
    case Effect::Runs:
        ran.clear();
        XInput::key(QKeySequence(keys));
        DESKTOP_TRY_COMPARE(ran, QStringList {name}, QStringLiteral("the command of ") + keys);
        break;
    case Effect::Forward:
    case Effect::Back: {
        XInput::key(QKeySequence(keys));
        const auto moved = [&] {
            const int now = table ? table->currentTable() : graph->currentGraph();
            return effect == Effect::Forward ? now > before : now < before;
        };
        DESKTOP_TRY_VERIFY(moved(), keys + QStringLiteral(" to move the window's table or graph"));
        break;
    }
    case Effect::Selects:
    case Effect::Clears: {
        QListWidget* left = plot->findChild<QListWidget*>(QStringLiteral("lstLegend0"));
        XInput::key(QKeySequence(keys));
        DESKTOP_TRY_COMPARE(left->item(0)->isSelected(), effect == Effect::Selects,
            keys + QStringLiteral(" to change the legend's selection"));
        break;
    }
    }
    // The key acted for the window the user left: where a menu, a window or
    // a command showed its effect, the main window's current child is still
    // that window (none for the main window alone), not the one before it.
    QCOMPARE(currentChild(program->main()), w == program->main() ? nullptr : w);
}

VIGITRAX_X11_TEST_MAIN(tst_ShortcutsByState)
#include "tst_ShortcutsByState.moc"
