// Tests of the close questions of several changed plots at Exit: each plot
// comes forward while it is asked about and is named by a caption no other
// plot shares, so that the user's answer reaches the plot meant.
#include "TestEnvironment.h"
#include "TimeChildFixture.h"
#include "app/forms/TimeSeriesViews.h"
#include "app/forms/frmMain.h"
#include "platform/ScriptedPrompts.h"
#include "timeseries/forms/frmTimeChild.h"

#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using TimeChildFixture::view;

namespace {

// Answers as the scripted prompts do, first noting what the main window's
// area showed in front when each message box came.
class FrontWatch final : public Prompt::PromptBackend {
public:
    FrontWatch(ScriptedPrompts& answers, std::function<QString()> front)
        : answers(answers), front(std::move(front))
    {
        Prompt::setBackend(this);
    }
    ~FrontWatch() override { Prompt::setBackend(&answers); }
    FrontWatch(const FrontWatch&) = delete;
    FrontWatch& operator=(const FrontWatch&) = delete;

    QStringList inFront; // the active plot's caption at each message box

    Prompt::Answer message(const Prompt::Message& message) override
    {
        inFront << front();
        return answers.message(message);
    }
    Prompt::FileChoice file(const Prompt::FileRequest& request) override
    {
        return answers.file(request);
    }
    Prompt::ColourChoice colour(const QString& title, const QColor& initial) override
    {
        return answers.colour(title, initial);
    }
    Prompt::FontChoice font(const QString& title, const QFont& initial) override
    {
        return answers.font(title, initial);
    }

private:
    ScriptedPrompts& answers;
    std::function<QString()> front;
};

} // namespace

class tst_TimeChildExit : public TimeChildFixture::TestCase {
    Q_OBJECT
private slots:
    // Two new plots of one adverse event, each with a series of its own, the
    // second in front. At Exit the first is asked about first, in front and
    // by its caption: Yes saves it, and only it; then the second, named apart
    // from the first: No closes it unsaved.
    void eachPlotAskedAboutInFront()
    {
        ScriptedPrompts prompts;
        frmMain main;
        main.show();
        QList<frmTimeChild*> plots;
        for (const char* drug : {"Drug A", "Drug B"}) {
            bench->picks << QStringList {"Aspirin"};
            QVERIFY(MainTravenor::ShowPlotWindow(main, view("Time Series for Con", {}), {}));
            auto* w = qobject_cast<frmTimeChild*>(
                main.mdiArea()->subWindowList(QMdiArea::CreationOrder).last()->widget());
            QVERIFY(w);
            w->AppendLine("Aspirin", drug);
            QVERIFY(w->DocumentChanged());
            plots << w;
        }
        QCOMPARE(plots[0]->windowTitle(), QStringLiteral("Time Series Plot for Aspirin"));
        QCOMPARE(plots[1]->windowTitle(), QStringLiteral("Time Series Plot for Aspirin:2"));
        QCOMPARE(main.mdiArea()->activeSubWindow()->widget(), plots[1]);

        QTemporaryDir dir;
        const QString saved = dir.filePath(QStringLiteral("first.TS"));
        prompts.answer(Prompt::Yes);
        prompts.chooseFile(saved);
        prompts.answer(Prompt::No);
        {
            FrontWatch watch(prompts, [&main] {
                QMdiSubWindow* active = main.mdiArea()->activeSubWindow();
                return active ? active->widget()->windowTitle() : QString();
            });
            main.close();
            QCOMPARE(watch.inFront,
                (QStringList {"Time Series Plot for Aspirin", "Time Series Plot for Aspirin:2"}));
        }
        QCOMPARE(prompts.shown.size(), 2);
        QCOMPARE(prompts.shown[0].text,
            QStringLiteral("This Time Series plot (Time Series Plot for Aspirin) has changed.  Do "
                           "you wish to save your changes?"));
        QCOMPARE(prompts.shown[1].text,
            QStringLiteral("This Time Series plot (Time Series Plot for Aspirin:2) has changed.  "
                           "Do you wish to save your changes?"));
        QCOMPARE(prompts.fileRequests.size(), 1);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList {"first.TS"});
        const QByteArray file = TestEnvironment::readFile(saved);
        QVERIFY(file.contains("Well=\"Drug A\""));
        QVERIFY(!file.contains("Drug B"));
        QVERIFY(main.mdiArea()->subWindowList().isEmpty());
    }

    // Captions stay apart as plots come and go: a plot made after the first
    // has closed takes the free caption, and a minimised plot asked about
    // comes back to be seen.
    void captionsStayApart()
    {
        ScriptedPrompts prompts;
        frmMain main;
        main.show();
        const auto newPlot = [&] {
            bench->picks << QStringList {"Aspirin"};
            MainTravenor::ShowPlotWindow(main, view("Time Series for Con", {}), {});
            return main.mdiArea()->subWindowList(QMdiArea::CreationOrder).last();
        };
        QMdiSubWindow* first = newPlot();
        QMdiSubWindow* second = newPlot();
        QMdiSubWindow* third = newPlot();
        QCOMPARE(third->windowTitle(), QStringLiteral("Time Series Plot for Aspirin:3"));
        QVERIFY(first->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QMdiSubWindow* fourth = newPlot();
        QCOMPARE(fourth->windowTitle(), QStringLiteral("Time Series Plot for Aspirin"));
        QCOMPARE(second->windowTitle(), QStringLiteral("Time Series Plot for Aspirin:2"));

        auto* plot = qobject_cast<frmTimeChild*>(second->widget());
        plot->AppendLine("Aspirin", "Drug A");
        second->showMinimized();
        prompts.answer(Prompt::Cancel);
        QVERIFY(!second->close());
        QVERIFY(!second->isMinimized());
        QCOMPARE(main.mdiArea()->activeSubWindow(), second);
        plot->Document.TimeSeriesCount = {0, 0};
        main.close();
    }
};

QTEST_MAIN(tst_TimeChildExit)
#include "tst_TimeChildExit.moc"
