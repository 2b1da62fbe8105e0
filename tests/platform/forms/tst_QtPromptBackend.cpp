// Tests of the message boxes of the running program: the Help button shows its
// topic and leaves the box open for the answer.
#include "TestEnvironment.h"
#include "platform/Prompt.h"
#include "platform/forms/QtPromptBackend.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

class tst_QtPromptBackend : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }
    void cleanup()
    {
        Prompt::setHelpHandler({});
        QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    void helpButtonShowsItsTopicAndKeepsTheBoxOpen()
    {
        QList<int> topics;
        Prompt::setHelpHandler([&](int topic) { topics << topic; });
        QtPromptBackend backend;
        bool stillOpen = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            QAbstractButton* help = box->button(QMessageBox::Help);
            QVERIFY(help);
            QTest::mouseClick(help, Qt::LeftButton);
            QCoreApplication::processEvents();
            stillOpen = box->isVisible();
            QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
        });
        const Prompt::Answer answer = backend.message({QStringLiteral("Site Mismatch"),
            QStringLiteral("Continue?"), Prompt::Icon::Question, Prompt::Buttons::YesNo, 2, 11850});
        QCOMPARE(topics, QList<int> {11850});
        QVERIFY(stillOpen);
        QCOMPARE(answer, Prompt::Yes);
    }

    void printerSetupConfirmsWithOk()
    {
        QtPromptBackend backend;
        QString confirm;
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            QVERIFY(buttons);
            confirm = buttons->button(QDialogButtonBox::Ok)->text();
            QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        });
        Prompt::PrinterSetupRequest request;
        request.title = QStringLiteral("Print Setup");
        QVERIFY(!backend.printerSetup(request).accepted);
        QCOMPARE(confirm, QStringLiteral("OK"));
    }

    void withoutATopicThereIsNoHelpButton()
    {
        QtPromptBackend backend;
        bool hasHelp = true;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            hasHelp = box->button(QMessageBox::Help) != nullptr;
            // The default button is No: Return answers it.
            QTest::keyClick(box, Qt::Key_Return);
        });
        const Prompt::Answer answer = backend.message({QStringLiteral("Attach to Site"),
            QStringLiteral("Attach?"), Prompt::Icon::Question, Prompt::Buttons::YesNo, 2});
        QVERIFY(!hasHelp);
        QCOMPARE(answer, Prompt::No);
    }
};

QTEST_MAIN(tst_QtPromptBackend)
#include "tst_QtPromptBackend.moc"
