// tst_UnclaimedAltKeys: once installed, an Alt key that no control of a window
// takes types nothing into any kind of text box of any window, while the Alt
// letters of the window's buttons and the plain keys work as ever.
#include "TestEnvironment.h"
#include "app/forms/UnclaimedAltKeys.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include <functional>

namespace {

// A window made after the guard was installed: a box of one kind and a button
// with an Alt letter, A.
struct Window {
    explicit Window(QWidget* box) : box(box)
    {
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(box);
        apply = new QPushButton(QStringLiteral("&Apply"));
        layout->addWidget(apply);
    }
    QDialog dialog;
    QWidget* box;
    QPushButton* apply = nullptr;
};

// The text a box of any kind holds.
QString textOf(const QWidget* box)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(box))
        return line->text();
    if (const auto* combo = qobject_cast<const QComboBox*>(box))
        return combo->currentText();
    if (const auto* text = qobject_cast<const QTextEdit*>(box))
        return text->toPlainText();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(box))
        return plain->toPlainText();
    return QString();
}

} // namespace

using BoxMaker = std::function<QWidget*()>;
Q_DECLARE_METATYPE(BoxMaker)

class tst_UnclaimedAltKeys : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TestEnvironment::init();
        UnclaimedAltKeys::install();
    }
    void cleanup() { QVERIFY(QApplication::topLevelWidgets().isEmpty()); }

    void typesNothingInAnyBox_data()
    {
        QTest::addColumn<BoxMaker>("make");
        QTest::newRow("line box") << BoxMaker([] { return new QLineEdit; });
        QTest::newRow("combo box one types into") << BoxMaker([] {
            auto* combo = new QComboBox;
            combo->setEditable(true);
            return combo;
        });
        QTest::newRow("text box") << BoxMaker([] { return new QTextEdit; });
        QTest::newRow("plain text box") << BoxMaker([] { return new QPlainTextEdit; });
    }
    // "1", then Alt+Q, Alt+Z, Alt+W and Alt+J (no control has these letters),
    // then "2": the box holds "12". Alt+A still presses Apply.
    void typesNothingInAnyBox()
    {
        QFETCH(BoxMaker, make);
        Window w(make());
        w.dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&w.dialog));
        w.box->setFocus();
        QTRY_VERIFY(w.box->hasFocus());
        QWidget* keys = QApplication::focusWidget();
        QTest::keyClick(keys, Qt::Key_1);
        for (const Qt::Key key : {Qt::Key_Q, Qt::Key_Z, Qt::Key_W, Qt::Key_J})
            QTest::keyClick(keys, key, Qt::AltModifier);
        QTest::keyClick(keys, Qt::Key_2);
        QCOMPARE(textOf(w.box), QStringLiteral("12"));
        QSignalSpy applied(w.apply, &QPushButton::clicked);
        QTest::keyClick(keys, Qt::Key_A, Qt::AltModifier);
        QTRY_COMPARE(applied.size(), 1);
        QCOMPARE(textOf(w.box), QStringLiteral("12"));
    }
};

QTEST_MAIN(tst_UnclaimedAltKeys)
#include "tst_UnclaimedAltKeys.moc"
