// The Getting Started Guide in the program folder: a PDF of several pages
// whose text reads back in the order of the guide and which holds every
// picture of the guide's text, the pictures of the program's windows kept
// beside it. The build tool refuses a guide whose picture is missing rather
// than leave a hole or a half-written file.
#include "PdfReader.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString Guide = QStringLiteral(VIGITRAX_PROGRAM_DIR "/Vigitrax.pdf");
const QString Sources = QStringLiteral(VIGITRAX_SOURCE_DIR "/help/guide");

QString read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The sizes of the pictures the guide's text names, in its order.
QStringList pictureSizesOfTheText()
{
    QStringList sizes;
    static const QRegularExpression img(QStringLiteral("<img[^>]*src=\"([^\"]+)\""));
    for (auto m = img.globalMatch(read(Sources + QStringLiteral("/guide.html"))); m.hasNext();) {
        const QImage picture(Sources + QLatin1Char('/') + m.next().captured(1));
        sizes << QStringLiteral("%1x%2").arg(picture.width()).arg(picture.height());
    }
    return sizes;
}

// The sizes of the pictures in a PDF, in page order (poppler's pdfimages).
QStringList pictureSizesOfThePdf(const QString& path)
{
    QProcess list;
    list.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path});
    if (!list.waitForFinished(30000))
        return {};
    QStringList sizes;
    const QStringList lines = QString::fromUtf8(list.readAllStandardOutput()).split('\n');
    for (const QString& line : lines.mid(2)) {
        const QStringList f = line.simplified().split(' ');
        if (f.size() > 4 && f.at(2) == QLatin1String("image"))
            sizes << f.at(3) + QLatin1Char('x') + f.at(4);
    }
    return sizes;
}

} // namespace

class tst_Guide : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }

    void textReadsBackInOrder()
    {
        const int pages = PdfReader::Pages(Guide);
        QVERIFY2(pages >= 6, qPrintable(QString::number(pages)));
        QString text;
        for (int p = 1; p <= pages; ++p)
            text += PdfReader::Text(Guide, p).simplified() + QLatin1Char(' ');
        const QStringList headings {"Getting Started Guide", "1. Create a study",
            "2. Merge report data", "3. Choose the adverse events and drugs",
            "4. Statistical options and time windows", "5. Run the analyses", "6. Read the tables",
            "7. Read the graphs", "8. Print", "Getting help"};
        qsizetype at = 0;
        for (const QString& heading : headings) {
            const qsizetype found = text.indexOf(heading, at);
            QVERIFY2(found >= 0, qPrintable(heading));
            at = found + heading.size();
        }
    }

    void holdsEveryPictureOfTheText()
    {
        const QStringList expected = pictureSizesOfTheText();
        QVERIFY(expected.size() >= 8);
        QVERIFY(!expected.contains(QStringLiteral("0x0")));
        QCOMPARE(pictureSizesOfThePdf(Guide), expected);
    }

    void missingPictureFailsTheBuildStep()
    {
        QTemporaryDir dir;
        const QString html = dir.filePath(QStringLiteral("guide.html"));
        QVERIFY(TestEnvironment::writeFile(
            html, "<html><body><h1>Guide</h1><img src=\"images/absent.png\"></body></html>"));
        const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
        QProcess tool;
        tool.start(QStringLiteral(VIGITRAX_MAKEGUIDE), {html, pdf});
        QVERIFY(tool.waitForFinished(60000));
        QVERIFY(tool.exitCode() != 0);
        QVERIFY(tool.readAllStandardError().contains("absent.png"));
        QCOMPARE(
            QDir(dir.path()).entryList({QStringLiteral("out.pdf*")}, QDir::Files), QStringList());
    }
};

QTEST_MAIN(tst_Guide)
#include "tst_Guide.moc"
