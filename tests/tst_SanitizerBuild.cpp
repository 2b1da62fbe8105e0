// Test of the sanitizer build itself, built only with the sanitizers and with
// either compiler: the tests know that AddressSanitizer is on (their skips of
// memory measurements depend on it), and a float-to-integer overflow is
// reported and stops the program, as every other undefined behaviour does.
#include "Sanitizers.h"

#include <QProcess>
#include <QTest>

class tst_SanitizerBuild : public QObject {
    Q_OBJECT
private slots:
    void addressSanitizerIsKnown() { QVERIFY(Sanitizers::AddressSanitizer); }

    void floatToIntegerOverflowIsReported()
    {
        QProcess probe;
        probe.start(QStringLiteral(VIGITRAX_FLOAT_CAST_PROBE), QStringList());
        QVERIFY(probe.waitForFinished(-1));
        const QByteArray report = probe.readAllStandardError();
        QVERIFY2(report.contains("is outside the range of representable values"), report);
        QVERIFY(probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0);
    }
};

QTEST_APPLESS_MAIN(tst_SanitizerBuild)
#include "tst_SanitizerBuild.moc"
