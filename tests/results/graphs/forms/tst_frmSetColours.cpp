// Tests of the colour editor with two graph windows open: its layout, Apply
// then Cancel (or Escape, or the close box), Defaults then OK, the keys and
// Tab order through the swatches, presses that hit and miss, a picked colour
// shown at once, a cancelled colour dialog, and the Set Colors command.
#include "GraphFixture.h"
#include "TestEnvironment.h"
#include "WorkFolder.h"
#include "app/INISettings.h"
#include "app/ProgramState.h"
#include "app/forms/HelpService.h"
#include "app/forms/Twips.h"
#include "platform/ScriptedPrompts.h"
#include "results/graphs/GraphColours.h"
#include "results/graphs/forms/GraphPicture.h"
#include "results/graphs/forms/PlotWindows.h"
#include "results/graphs/forms/frmPlotChild.h"
#include "results/graphs/forms/frmSetColours.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// The single two-point graph each window loads.
QStringList oneGraph()
{
    GraphFixture::Record r = GraphFixture::twoPointRecord();
    return r.lines();
}

// Eleven colours unlike the defaults and unlike each other.
GraphColourTable oddColours()
{
    // Slot k gets red 20+20k, green 200-15k and blue 7k; slot 10 is (220, 50, 70), so every
    // channel stays within 0 to 255.
    GraphColourTable t;
    for (int slot = 0; slot < 11; ++slot)
        t[slot] = Surface::rgb(20 + 20 * slot, 200 - 15 * slot, 7 * slot);
    return t;
}

QString storedColours()
{
    // Reads the Plots/Colors setting as text, so a test can tell whether anything was saved.
    return INISettings::ReadINIValue(
        QStringLiteral("Plots"), QStringLiteral("Colors"), QString(), 8)
        .toString();
}

// Samples pixel (2, 2) of the window's graph surface. The tests compare it with slot 0, the Graph
// Background colour.
QColor background(frmPlotChild& w)
{
    return w.findChild<GraphPicture*>(QStringLiteral("picGraph"))
        ->surface()
        .image()
        .pixelColor(2, 2);
}

QColor colourOf(qint32 value)
{
    return Surface::toQColor(value);
}

} // namespace

// init stores the odd colours and also puts them in force, then shows a host widget that parents
// the graph windows. cleanup destroys the editor, then the host with its windows, then checks that
// no plot window is left.
class tst_frmSetColours : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void layout();
    void applyThenLeave_data();
    void applyThenLeave();
    void defaultsThenOk();
    void keys_data();
    void keys();
    void presses_data();
    void presses();
    void pickedColourShowsAtOnce_data();
    void pickedColourShowsAtOnce();
    void cancelledColourDialogKeepsSwatch();
    void setColorsCommandOpensEditorModally();

private:
    frmPlotChild* openWindow(const QString& file);
    frmSetColours* openEditor();
    WorkFolder work;
    std::unique_ptr<ScriptedPrompts> prompts;
    std::unique_ptr<QWidget> host;
    // Owned by the test, so cleanup destroys an editor that a test left open.
    std::unique_ptr<frmSetColours> editor;
};

void tst_frmSetColours::initTestCase()
{
    TestEnvironment::init();
}

void tst_frmSetColours::init()
{
    QVERIFY(work.reset());
    ProgramState::Current().userDataFolder = work.folder();
    prompts = std::make_unique<ScriptedPrompts>();
    // The colours the windows load and, for an editor without windows, those in force.
    plotbase::SavePlotColours(oddColours(), QString());
    // GraphColours returns a reference, so this assignment replaces the colours in force.
    MainPlot::GraphColours() = oddColours();
    host = std::make_unique<QWidget>();
    host->resize(1200, 800);
    host->show();
}

void tst_frmSetColours::cleanup()
{
    editor.reset();
    host.reset();
    prompts.reset();
    QVERIFY(MainPlot::OpenPlotWindows().isEmpty());
}

frmPlotChild* tst_frmSetColours::openWindow(const QString& file)
{
    if (!GraphFixture::write(work.file(file), oneGraph()))
        return nullptr;
    // Parented to the host, so destroying the host in cleanup deletes the window.
    auto* w = new frmPlotChild(nullptr, RunKind::Intra, file, host.get());
    w->resize(600, 400);
    w->show();
    return w;
}

frmSetColours* tst_frmSetColours::openEditor()
{
    editor = std::make_unique<frmSetColours>();
    editor->show();
    editor->activateWindow();
    // Gives null if the editor never becomes active, so the callers' QVERIFY fails.
    if (!QTest::qWaitForWindowActive(editor.get()))
        return nullptr;
    return editor.get();
}

void tst_frmSetColours::layout()
{
    frmSetColours* e = openEditor();
    QVERIFY(e);
    QCOMPARE(e->windowTitle(), QStringLiteral("Set Graph Colors"));
    // The designed sizes, wider only by what the longest name lacks.
    const int grow = e->width() - Twips::toPixelsX(3720);
    QVERIFY(grow >= 0);
    QCOMPARE(e->height(), Twips::toPixelsY(3030));
    QCOMPARE(e->property(HelpService::ContextProperty).toInt(), 15110);
    QCOMPARE(
        e->picColourBox->geometry(), Twips::toPixels(120, 120, 2415, 2772).adjusted(0, 0, grow, 0));
    QCOMPARE(e->cmdOK->geometry(), Twips::toPixels(2640, 120, 972, 372).translated(grow, 0));
    const char* names[] = {"Rates", "Overall Rate", "Limit", "Background Time", "Graph Background",
        "Significant Background"};
    // The rows are 420 twips apart, starting at 180.
    const double tops[] = {180, 600, 1020, 1440, 1860, 2280};
    for (int k = 0; k < 6; ++k) {
        QCOMPARE(e->lblColourNames[k]->text(), QString::fromLatin1(names[k]));
        QCOMPARE(e->lblColourNames[k]->pos(), Twips::toPixels(420, tops[k], 0, 0).topLeft());
        QVERIFY(e->swatchPicture()->rect().contains(e->lblColourNames[k]->geometry()));
        // Each swatch sits left of its name, within the name's row.
        const QPoint centre = e->swatchCentre(k);
        QVERIFY(centre.x() < e->lblColourNames[k]->x());
        QVERIFY(std::abs(centre.y() - e->lblColourNames[k]->geometry().center().y()) < 8);
        QCOMPARE(e->swatchPicture()->surface().image().pixelColor(centre),
            colourOf(oddColours()[std::array {3, 9, 2, 5, 0, 1}[k]]));
    }
    const std::pair<QPushButton*, const char*> buttons[]
        = {{e->cmdOK, "OK"}, {e->cmdCancel, "Cancel"}, {e->cmdApply, "&Apply"},
            {e->cmdDefault, "&Defaults"}, {e->cmdHelp, "&Help"}};
    for (const auto& [button, caption] : buttons)
        QCOMPARE(button->text(), QString::fromLatin1(caption));
    // The box has the focus, on the first swatch, marked round its name.
    QCOMPARE(QApplication::focusWidget(), e->picColourBox);
    QCOMPARE(e->selectedSwatch(), 0);
    QVERIFY(e->shpFakeFocus->isVisible());
    QVERIFY(e->shpFakeFocus->geometry().contains(e->lblColourNames[0]->geometry()));
}

void tst_frmSetColours::applyThenLeave_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("restored"); // the colours from before the editor are back
    QTest::newRow("Cancel") << QStringLiteral("Cancel") << true;
    QTest::newRow("Escape") << QStringLiteral("Escape") << true;
    // The close box keeps the applied colours.
    QTest::newRow("close box") << QStringLiteral("close") << false;
}

void tst_frmSetColours::applyThenLeave()
{
    QFETCH(QString, how);
    QFETCH(bool, restored);
    frmPlotChild* intra = openWindow(QStringLiteral("intra.plt"));
    frmPlotChild* inter = openWindow(QStringLiteral("inter.plt"));
    const GraphColourTable before = MainPlot::GraphColours();
    QCOMPARE(before, oddColours());
    const QString stored = storedColours();
    const QColor chosen(10, 90, 250);
    // The scripted colour dialog answers with this colour.
    prompts->chooseColour(chosen);
    frmSetColours* e = openEditor();
    QVERIFY(e);
    // Clicking the label picks a colour for swatch 4, which is slot 0, in the editor's own copy
    // only.
    QTest::mouseClick(e->lblColourNames[4], Qt::LeftButton); // "Graph Background"
    QCOMPARE(background(*intra), colourOf(before[0]));       // not applied yet
    // Apply pushes the edited colours to both open windows.
    QTest::mouseClick(e->cmdApply, Qt::LeftButton);
    QCOMPARE(background(*intra), chosen);
    QCOMPARE(background(*inter), chosen);

    if (how == QLatin1String("Cancel"))
        QTest::mouseClick(e->cmdCancel, Qt::LeftButton);
    else if (how == QLatin1String("Escape"))
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    else
        QVERIFY(e->close());
    QVERIFY(!e->isVisible());
    const QColor expected = restored ? colourOf(before[0]) : chosen;
    QCOMPARE(background(*intra), expected);
    QCOMPARE(background(*inter), expected);
    // The colours in force, not only the pictures, must match.
    QCOMPARE(MainPlot::GraphColours()[0], Surface::fromQColor(expected));
    QCOMPARE(storedColours(), stored); // nothing saved
}

void tst_frmSetColours::defaultsThenOk()
{
    frmPlotChild* intra = openWindow(QStringLiteral("intra.plt"));
    frmSetColours* e = openEditor();
    QVERIFY(e);
    // Defaults fills only the edited table.
    QTest::mouseClick(e->cmdDefault, Qt::LeftButton);
    GraphColourTable defaults;
    plotbase::DefaultPlotColours(defaults);
    QCOMPARE(e->editedColours(), defaults);
    QCOMPARE(MainPlot::GraphColours(), oddColours()); // nothing applied yet
    QCOMPARE(e->swatchPicture()->surface().image().pixelColor(e->swatchCentre(0)),
        colourOf(defaults[GraphColourTable::Rates]));

    QTest::mouseClick(e->cmdOK, Qt::LeftButton);
    QVERIFY(!e->isVisible());
    QCOMPARE(MainPlot::GraphColours(), defaults);
    GraphColourTable saved = oddColours();
    // The table is seeded with the odd colours, so the check passes only if reading replaces every
    // slot.
    plotbase::ReadPlotColours(saved, QString());
    QCOMPARE(saved, defaults); // all eleven, the five the editor does not show too
    QCOMPARE(background(*intra), colourOf(defaults[0]));
}

void tst_frmSetColours::keys_data()
{
    QTest::addColumn<QString>("from"); // the focus before the key
    QTest::addColumn<int>("swatch");   // the swatch selected before it
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("focus"); // the focus after it
    QTest::addColumn<int>("selected");  // the swatch selected after it
    const auto row = [](const char* name, const char* from, int swatch, int key, int modifiers,
                         const char* focus, int selected) {
        QTest::newRow(name) << QString::fromLatin1(from) << swatch << key << modifiers
                            << QString::fromLatin1(focus) << selected;
    };
    // The Backtab rows carry Shift, the way Shift+Tab arrives as a key event.
    const int none = Qt::NoModifier, shift = Qt::ShiftModifier;
    // Tab and the arrows move through swatches 0 to 5 inside the box; going past 5 reaches OK, and
    // going before 0 reaches Help.
    row("Tab on 2 selects 3", "picColourBox", 2, Qt::Key_Tab, none, "picColourBox", 3);
    row("Tab on 5 goes to OK", "picColourBox", 5, Qt::Key_Tab, none, "cmdOK", 5);
    row("Shift+Tab on 3 selects 2", "picColourBox", 3, Qt::Key_Backtab, shift, "picColourBox", 2);
    row("Shift+Tab on 0 goes to Help", "picColourBox", 0, Qt::Key_Backtab, shift, "cmdHelp", 0);
    // Entering the box by Tab from Help selects swatch 0 whatever was selected before (3 here);
    // Shift+Tab from OK selects 5.
    row("Tab from Help selects 0", "cmdHelp", 3, Qt::Key_Tab, none, "picColourBox", 0);
    row("Shift+Tab from OK selects 5", "cmdOK", 1, Qt::Key_Backtab, shift, "picColourBox", 5);
    row("Left on 0 goes to Help", "picColourBox", 0, Qt::Key_Left, none, "cmdHelp", 0);
    row("Up on 0 goes to Help", "picColourBox", 0, Qt::Key_Up, none, "cmdHelp", 0);
    row("Up on 4 selects 3", "picColourBox", 4, Qt::Key_Up, none, "picColourBox", 3);
    row("Right on 5 goes to OK", "picColourBox", 5, Qt::Key_Right, none, "cmdOK", 5);
    row("Down on 5 goes to OK", "picColourBox", 5, Qt::Key_Down, none, "cmdOK", 5);
    row("Right on 0 selects 1", "picColourBox", 0, Qt::Key_Right, none, "picColourBox", 1);
}

void tst_frmSetColours::keys()
{
    QFETCH(QString, from);
    QFETCH(int, swatch);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, focus);
    QFETCH(int, selected);
    frmSetColours* e = openEditor();
    QVERIFY(e);
    // Each Down press moves the selection one swatch from 0.
    for (int k = 0; k < swatch; ++k)
        QTest::keyClick(e->picColourBox, Qt::Key_Down);
    QCOMPARE(e->selectedSwatch(), swatch);
    // The starting focus is found by object name.
    e->findChild<QWidget*>(from)->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    QCOMPARE(e->selectedSwatch(), selected);
    // The mark shows round the selected name exactly while the box has the focus.
    const bool inBox = focus == QLatin1String("picColourBox");
    QCOMPARE(e->shpFakeFocus->isVisible(), inBox);
    if (inBox)
        QCOMPARE(
            e->shpFakeFocus->geometry().center(), e->lblColourNames[selected]->geometry().center());
    // No key in these rows opens the colour dialog.
    QVERIFY(prompts->colourRequests.isEmpty());
}

void tst_frmSetColours::presses_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("picked"); // the swatch picked, -1 none
    QTest::newRow("left on swatch 3") << QStringLiteral("swatch 3") << int(Qt::LeftButton) << 3;
    QTest::newRow("right on swatch 3") << QStringLiteral("swatch 3") << int(Qt::RightButton) << -1;
    QTest::newRow("middle on swatch 3")
        << QStringLiteral("swatch 3") << int(Qt::MiddleButton) << -1;
    QTest::newRow("left between rows 1 and 2")
        << QStringLiteral("between") << int(Qt::LeftButton) << -1;
    // The x of 1830 twips lies on row 2's line but beyond the point where presses still hit.
    QTest::newRow("left right of the hit limit")
        << QStringLiteral("far right") << int(Qt::LeftButton) << -1;
}

void tst_frmSetColours::presses()
{
    QFETCH(QString, where);
    QFETCH(int, button);
    QFETCH(int, picked);
    frmSetColours* e = openEditor();
    QVERIFY(e);
    QPoint at = e->swatchCentre(3);
    if (where == QLatin1String("between"))
        at = (e->swatchCentre(1) + e->swatchCentre(2)) / 2;
    else if (where == QLatin1String("far right"))
        at = QPoint(Twips::toPixelsX(1830), e->swatchCentre(2).y()); // right of "Limit"
    QTest::mousePress(e->swatchPicture(), Qt::MouseButton(button), {}, at);
    QTest::mouseRelease(e->swatchPicture(), Qt::MouseButton(button), {}, at);
    // A miss opens no dialog and leaves the first swatch selected.
    if (picked < 0) {
        QVERIFY(prompts->colourRequests.isEmpty());
        QCOMPARE(e->selectedSwatch(), 0);
    } else {
        // A left press on swatch 3 opens the dialog once, seeded with Background Time's current
        // colour.
        QCOMPARE(prompts->colourRequests,
            QList<QColor> {colourOf(oddColours()[GraphColourTable::BackgroundTime])});
        QCOMPARE(e->selectedSwatch(), picked);
    }
}

void tst_frmSetColours::pickedColourShowsAtOnce_data()
{
    QTest::addColumn<QString>("way");
    for (const char* way : {"mouse", "label", "Enter", "Space"})
        QTest::newRow(way) << QString::fromLatin1(way);
}

void tst_frmSetColours::pickedColourShowsAtOnce()
{
    QFETCH(QString, way);
    frmSetColours* e = openEditor();
    QVERIFY(e);
    const QColor chosen(240, 30, 160);
    // The scripted dialog answers with this colour.
    prompts->chooseColour(chosen);
    const QPoint centre = e->swatchCentre(2); // "Limit"
    if (way == QLatin1String("mouse")) {
        QTest::mouseClick(e->swatchPicture(), Qt::LeftButton, {}, centre);
    } else if (way == QLatin1String("label")) {
        QTest::mouseClick(e->lblColourNames[2], Qt::LeftButton);
    } else {
        // Two Down presses select swatch 2, Limit; then Return or Space picks it.
        QTest::keyClick(e->picColourBox, Qt::Key_Down);
        QTest::keyClick(e->picColourBox, Qt::Key_Down);
        QTest::keyClick(
            e->picColourBox, way == QLatin1String("Enter") ? Qt::Key_Return : Qt::Key_Space);
    }
    QCOMPARE(prompts->colourRequests.size(), 1);
    QCOMPARE(e->selectedSwatch(), 2);
    QCOMPARE(e->editedColours()[GraphColourTable::Limit], Surface::fromQColor(chosen));
    QCOMPARE(e->swatchPicture()->surface().image().pixelColor(centre), chosen);
    QCOMPARE(MainPlot::GraphColours(), oddColours()); // in force only after Apply
    // The editor stays open after a pick.
    QVERIFY(e->isVisible());
}

void tst_frmSetColours::cancelledColourDialogKeepsSwatch()
{
    frmSetColours* e = openEditor();
    QVERIFY(e);
    // No colour is scripted here, and the test expects the request to leave both the table and the
    // swatch unchanged.
    QTest::mouseClick(e->swatchPicture(), Qt::LeftButton, {}, e->swatchCentre(1));
    QCOMPARE(prompts->colourRequests,
        QList<QColor> {colourOf(oddColours()[GraphColourTable::OverallRate])});
    QCOMPARE(e->editedColours(), oddColours());
    QCOMPARE(e->swatchPicture()->surface().image().pixelColor(e->swatchCentre(1)),
        colourOf(oddColours()[GraphColourTable::OverallRate]));
}

void tst_frmSetColours::setColorsCommandOpensEditorModally()
{
    frmPlotChild* intra = openWindow(QStringLiteral("intra.plt"));
    QString seen;
    // trigger blocks while the modal editor runs, so the zero-delay timer fires inside the
    // editor's event loop. It reads the title and presses Cancel; if no modal editor is active,
    // seen stays empty and the check fails.
    QTimer::singleShot(0, this, [&seen] {
        auto* shown = qobject_cast<frmSetColours*>(QApplication::activeModalWidget());
        if (!shown)
            return;
        seen = shown->windowTitle();
        QTest::mouseClick(shown->cmdCancel, Qt::LeftButton);
    });
    intra->mnuColours->trigger();
    QCOMPARE(seen, QStringLiteral("Set Graph Colors"));
    // Cancel must leave no modal widget behind.
    QVERIFY(!QApplication::activeModalWidget());
    // No other prompt was shown along the way.
    QVERIFY(prompts->shown.isEmpty());
}

QTEST_MAIN(tst_frmSetColours)
#include "tst_frmSetColours.moc"
