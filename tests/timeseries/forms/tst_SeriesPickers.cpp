// Tests of the time-series window's pickers as the user meets them: the search
// of the series pickers (Add Series, Insert Series), the title of each picker
// and what F1 opens in it, and in the study items of the window's File menu.
#include "TimeChildFixture.h"
#include "app/forms/HelpService.h"
#include "platform/ScriptedPrompts.h"
#include "timeseries/forms/SeriesPickers.h"
#include "timeseries/forms/frmTimeChild.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

class tst_SeriesPickers : public TimeChildFixture::TestCase {
    Q_OBJECT
private slots:
    // Typing highlights the first entry that begins with the text, and Enter
    // takes it; with nothing highlighted Enter says so and the picker stays.
    // A search that stops matching (a letter more, or a letter against the
    // entry the picker opened on) takes the highlight away. Typed in the
    // list, where the pickers open with the keys, it is the same search.
    void searchAndEnter_data()
    {
        QTest::addColumn<bool>("constituents"); // the adverse-event picker, else the drugs'
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("picked");  // empty: nothing taken, the picker open
        QTest::addColumn<bool>("inList");         // typed in the list, else in the search box
        QTest::addColumn<bool>("single");         // one pick, as for a new plot
        QTest::addColumn<QString>("preselected"); // the adverse event the picker opens on
        for (const bool inList : {false, true}) {
            const char* where = inList ? ", typed in the list" : "";
            QTest::addRow("Add Series of adverse events%s", where)
                << true << "nau" << QStringList {"Nausea"} << inList << false << "";
            QTest::addRow("letter case aside%s", where)
                << true << "RA" << QStringList {"Rash"} << inList << false << "";
            QTest::addRow("Insert Series of drugs%s", where)
                << false << "nap" << QStringList {"Naproxen"} << inList << false << "";
            QTest::addRow("no adverse event begins so%s", where)
                << true << "qq" << QStringList {} << inList << false << "";
            QTest::addRow("no drug begins so%s", where)
                << false << "zz" << QStringList {} << inList << false << "";
            QTest::addRow("one drug for a new plot%s", where)
                << false << "war" << QStringList {"Warfarin"} << inList << true << "";
            QTest::addRow("no drug for a new plot begins so%s", where)
                << false << "zz" << QStringList {} << inList << true << "";
            QTest::addRow("a letter more than any drug has, for a new plot%s", where)
                << false << "zq" << QStringList {} << inList << true << "";
            QTest::addRow("a letter more than any adverse event has%s", where)
                << true << "hx" << QStringList {} << inList << false << "";
            QTest::addRow("a letter against the entry the picker opened on%s", where)
                << true << "x" << QStringList {} << inList << true << "Fever";
        }
    }
    void searchAndEnter()
    {
        QFETCH(bool, constituents);
        QFETCH(QString, typed);
        QFETCH(QStringList, picked);
        QFETCH(bool, inList);
        QFETCH(bool, single);
        QFETCH(QString, preselected);
        for (const char* name : {"Fever", "Headache", "Nausea", "Rash"})
            bench->study->addAE(name, false);
        for (const char* name : {"Aspirin", "Naproxen", "Warfarin", "Zentor"})
            bench->study->addDrug(name, false, false, false);
        SeriesPickers::SetPicker({});
        ScriptedPrompts prompts;
        QString highlighted;
        bool stillOpen = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            auto* search = dialog->findChild<QLineEdit*>(QStringLiteral("txtSearch"));
            auto* list = dialog->findChild<QListWidget*>();
            if (inList)
                list->setFocus();
            else
                search->setFocus();
            // Each key to wherever the keys are by then, as the user's go.
            for (const QChar letter : typed)
                QTest::keyClick(dialog->focusWidget(), letter.toLatin1());
            const QList<QListWidgetItem*> selected = list->selectedItems();
            highlighted = selected.size() == 1 ? selected.first()->text() : QString();
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
            stillOpen = dialog->isVisible();
            if (stillOpen)
                dialog->reject();
        });
        const std::optional<QStringList> picks
            = SeriesPickers::Pick({constituents, single, {}, preselected, std::nullopt}, nullptr);
        if (picked.isEmpty()) {
            QVERIFY(highlighted.isEmpty());
            QVERIFY(stillOpen);
            QVERIFY(!picks);
            QCOMPARE(prompts.shown.size(), 1);
            QVERIFY2(prompts.shown[0].text.startsWith(
                         QStringLiteral("Nothing in the list begins with \"%1\".").arg(typed)),
                qPrintable(prompts.shown[0].text));
        } else {
            QCOMPARE(highlighted, picked.first());
            QVERIFY(!stillOpen);
            QVERIFY(picks);
            QCOMPARE(*picks, picked);
            QVERIFY(prompts.shown.isEmpty());
        }
    }

    // None, by its Alt letter as by a click, takes the highlight away as the
    // picker opens: Enter then adds nothing, it says so and the picker stays.
    void noneLeavesNothingForEnter_data()
    {
        QTest::addColumn<bool>("byKey"); // Alt+N, else a click on None
        QTest::addColumn<bool>("constituents");
        QTest::newRow("Alt+N in Add Series") << true << true;
        QTest::newRow("Alt+N in Insert Series") << true << false;
        QTest::newRow("a click on None") << false << true;
    }
    void noneLeavesNothingForEnter()
    {
        QFETCH(bool, byKey);
        QFETCH(bool, constituents);
        for (const char* name : {"Fever", "Headache"})
            bench->study->addAE(name, false);
        for (const char* name : {"Aspirin", "Naproxen"})
            bench->study->addDrug(name, false, false, false);
        SeriesPickers::SetPicker({});
        ScriptedPrompts prompts;
        int highlighted = -1;
        bool stillOpen = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            auto* list = dialog->findChild<QListWidget*>();
            auto* none = dialog->findChild<QPushButton*>(QStringLiteral("cmdDeselectAll"));
            QSignalSpy clicked(none, &QPushButton::clicked);
            if (byKey)
                QTest::keyClick(dialog->focusWidget(), Qt::Key_N, Qt::AltModifier);
            else
                QTest::mouseClick(none, Qt::LeftButton);
            QTRY_COMPARE(clicked.size(), 1);
            highlighted = int(list->selectedItems().size());
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
            stillOpen = dialog->isVisible();
            if (stillOpen)
                dialog->reject();
        });
        const std::optional<QStringList> picks
            = SeriesPickers::Pick({constituents, false, {}, {}, std::nullopt}, nullptr);
        QCOMPARE(highlighted, 0);
        QVERIFY(stillOpen);
        QVERIFY(!picks);
        QCOMPARE(prompts.shown.size(), 1);
        QCOMPARE(
            prompts.shown[0].text, QStringLiteral("Choose an entry in the list, or press Cancel."));
    }

    // F1 in each picker opens the section of the page that tells of it; each
    // has a title of its own.
    void helpOfEachPicker_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<HelpTopic>("topic");
        QTest::addColumn<QString>("title"); // each has a title of its own
        QTest::newRow("Add Series") << "Add" << HelpTopic::PlotAddSeries << "Select Drugs";
        QTest::newRow("Insert Series") << "Insert" << HelpTopic::PlotInsertSeries << "Select Drugs";
        QTest::newRow("Set Wells") << "Set" << HelpTopic::PlotSetItems << "Select Well";
        QTest::newRow("Change Constituent")
            << "Change" << HelpTopic::PlotSetMajor << "Select Constituent";
        QTest::newRow("new plot") << "New" << HelpTopic::PlotNewTimeSeries << "Select Constituent";
    }
    void helpOfEachPicker()
    {
        QFETCH(QString, box);
        QFETCH(HelpTopic, topic);
        QFETCH(QString, title);
        bench->study->addAE("Nausea", false);
        bench->study->addDrug("Aspirin", false, false, false);
        bench->study->addDrug("Naproxen", false, false, false);
        SeriesPickers::SetPicker({});
        ScriptedPrompts prompts;
        frmTimeChild w;
        w.setCongraph(true);
        w.setMajorItem("Nausea");
        w.SetCaption();
        if (box != QLatin1String("Add")) {
            w.AppendLine("Nausea", "Aspirin");
            TimeChildFixture::legend(w, 0)->setCurrentRow(0);
            TimeChildFixture::legend(w, 0)->item(0)->setSelected(true);
        }
        HelpTopic seen = HelpTopic::None;
        QString shownTitle;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            seen = HelpService::contextOf(dialog);
            shownTitle = dialog->windowTitle();
            dialog->reject();
        });
        if (box == QLatin1String("Add"))
            w.mnuEmptyAdd_Click();
        else if (box == QLatin1String("Insert"))
            w.AddSeries(false, false);
        else if (box == QLatin1String("Set"))
            w.AddSeries(true, true);
        else if (box == QLatin1String("Change"))
            w.mnuSetMajor_Click();
        else
            QVERIFY(!w.GetMajor());
        QCOMPARE(seen, topic);
        QCOMPARE(shownTitle, title);
        w.Document.TimeSeriesCount = {0, 0};
    }

    // F1 on the study items of the window's File menu opens the section of
    // the box each opens.
    void helpOfTheStudyItems_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<HelpTopic>("topic");
        QTest::newRow("New Travenor Site") << "mnuNewTravenorSite" << HelpTopic::NewStudy;
        QTest::newRow("Existing Travenor Site") << "mnuOpenTravenorSite" << HelpTopic::OpenStudy;
    }
    void helpOfTheStudyItems()
    {
        QFETCH(QString, item);
        QFETCH(HelpTopic, topic);
        frmTimeChild w;
        auto* action = w.findChild<QAction*>(item);
        QVERIFY(action);
        QCOMPARE(HelpService::contextOf(action), topic);
    }
};

QTEST_MAIN(tst_SeriesPickers)
#include "tst_SeriesPickers.moc"
