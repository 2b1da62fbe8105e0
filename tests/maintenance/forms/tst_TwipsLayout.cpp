// tst_TwipsLayout: the frames of the windows whose controls are placed in
// twips draw their caption on their top line, so no control stands on it.
#include "TestEnvironment.h"
#include "maintenance/forms/frmBlockDelete.h"
#include "maintenance/forms/frmDataPrint.h"
#include "maintenance/forms/frmEditItem.h"

#include <QApplication>
#include <QGroupBox>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTest>

#include <functional>
#include <memory>

class tst_TwipsLayout : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::init(); }
    // The windows below are never shown and each is deleted by its unique_ptr when the test
    // function ends, so any top-level widget still alive here is one the window left behind.
    void cleanup() { QVERIFY(QApplication::topLevelWidgets().isEmpty()); }

    void controlsStandClearOfFrameLines_data();
    void controlsStandClearOfFrameLines();
};

using WindowMaker = std::function<QWidget*()>;
// QFETCH can only read a column whose type is registered with the meta-type system, and this
// registration is what lets each row carry a function that builds its window.
Q_DECLARE_METATYPE(WindowMaker)

void tst_TwipsLayout::controlsStandClearOfFrameLines_data()
{
    QTest::addColumn<WindowMaker>("make");
    QTest::newRow("block delete") << WindowMaker([] { return new frmBlockDelete; });
    QTest::newRow("export") << WindowMaker([] { return new frmDataPrint; });
    QTest::newRow("record editor") << WindowMaker([] { return new frmEditItem; });
}

void tst_TwipsLayout::controlsStandClearOfFrameLines()
{
    QFETCH(WindowMaker, make);
    // The window is never shown: the checks read the geometry its constructor gave the frames and
    // controls.
    std::unique_ptr<QWidget> window(make());
    // With this attribute off, closing the window cannot delete it, so only the unique_ptr ever
    // does.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    const QList<QGroupBox*> frames = window->findChildren<QGroupBox*>();
    // Without at least one frame, the loop below would pass on any window.
    QVERIFY(!frames.isEmpty());
    for (QGroupBox* frame : frames) {
        QStyleOptionGroupBox option;
        option.initFrom(frame);
        option.text = frame->title();
        // The option is filled the way the group box fills it to paint itself; without the title,
        // the label rectangle would have no height to test against.
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const QRect line = frame->style()->subControlRect(
            QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame, frame);
        const QRect caption = frame->style()->subControlRect(
            QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, frame);
        // The top line runs through the caption, and every control of the
        // frame begins below it.
        QVERIFY2(caption.top() < line.top() && line.top() < caption.bottom(),
            qPrintable(frame->objectName()));
        // Only direct children are checked, because their geometry is in the frame's coordinates,
        // the same coordinates as the line rectangle; a grandchild's geometry is relative to its
        // own parent.
        for (QWidget* control : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            QVERIFY2(control->geometry().top() > line.top(),
                qPrintable(frame->objectName() + QLatin1Char('/') + control->objectName()));
    }
}

QTEST_MAIN(tst_TwipsLayout)
#include "tst_TwipsLayout.moc"
