// Tests of the faces the program names and the installed family each is drawn
// in, on the screen and in a PDF alike.
#include "TestEnvironment.h"
#include "platform/FontFaces.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>

// Each row checks the name mapping first, which needs no fonts, and only then the drawn family,
// which needs the Liberation fonts.
class tst_FontFaces : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }

    void faces_data()
    {
        QTest::addColumn<QString>("face");
        QTest::addColumn<QString>("twin");
        QTest::newRow("Arial") << "Arial"
                               << "Liberation Sans";
        // Face names match without regard to case.
        QTest::newRow("ARIAL") << "ARIAL"
                               << "Liberation Sans";
        QTest::newRow("Times New Roman") << "Times New Roman"
                                         << "Liberation Serif";
        QTest::newRow("Courier New") << "Courier New"
                                     << "Liberation Mono";
    }
    void faces()
    {
        QFETCH(QString, face);
        QFETCH(QString, twin);
        // Installed gives the family a face maps to, whether or not that family is installed.
        QCOMPARE(FontFaces::Installed(face), twin);
        // Without the family, QFontInfo would report some fallback font, so the drawing checks are
        // skipped.
        if (!QFontDatabase::families().contains(twin))
            QSKIP("the Liberation family (fonts-liberation) is not installed");
        // On the screen...
        QCOMPARE(QFontInfo(QFont(face)).family(), twin);
        // ...and on a page.
        QTemporaryDir dir;
        QPdfWriter pdf(dir.filePath("page.pdf"));
        pdf.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&pdf);
        // The painter resolves the face for the PDF device, so the substitute must be in force for
        // printing as well as for the screen.
        painter.setFont(QFont(face, 12));
        QCOMPARE(painter.fontInfo().family(), twin);
    }

    void otherFacesStayAsNamed()
    {
        QCOMPARE(
            FontFaces::Installed(QStringLiteral("DejaVu Sans")), QStringLiteral("DejaVu Sans"));
        // A name that only starts with a mapped face is left as it is.
        QCOMPARE(
            FontFaces::Installed(QStringLiteral("Arial Black")), QStringLiteral("Arial Black"));
        // Installing twice adds no second substitute.
        FontFaces::Install();
        QCOMPARE(QFont::substitutes(QStringLiteral("Arial")).size(), 1);
    }
};

QTEST_MAIN(tst_FontFaces)
#include "tst_FontFaces.moc"
