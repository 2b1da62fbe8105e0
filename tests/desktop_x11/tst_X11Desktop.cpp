// How the test desktop tells a start that failed, so that a red desktop run
// reads as what happened: an X server that ends at once is told as ending,
// with how it ended, not as one too slow to tell its display.
#include "X11Desktop.h"

#include <QStandardPaths>
#include <QTest>

class tst_X11Desktop : public QObject {
    Q_OBJECT
private slots:
    void aServerThatEndsAtOnceIsToldAsEnding();
};

void tst_X11Desktop::aServerThatEndsAtOnceIsToldAsEnding()
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        QSKIP("Xvfb is not installed");
    if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty())
        QSKIP("openbox is not installed");
    X11Desktop desktop;
    // An option Xvfb does not know: it says so and ends, at once.
    QCOMPARE(desktop.start({"-no-such-option"}), X11Desktop::Start::Failed);
    QCOMPARE(desktop.why(),
        QStringLiteral("Xvfb ended at once with exit code 1, before telling its display"));
}

QTEST_GUILESS_MAIN(tst_X11Desktop)
#include "tst_X11Desktop.moc"
