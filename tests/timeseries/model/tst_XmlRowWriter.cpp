// Tests of the byte writer of XML rows: the layout and escaping
// QXmlStreamWriter gives, and numbers in their shortest exact C-locale form.
#include "TestEnvironment.h"
#include "timeseries/model/XmlRowWriter.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QTest>
#include <QXmlStreamWriter>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Writes one element r with one attribute v and returns the whole document's bytes. finish()'s
// result is ignored, since no sink is attached.
QByteArray oneAttribute(const QString& value)
{
    XmlRowWriter xml;
    xml.startElement("r");
    xml.text("v", value);
    xml.endElement();
    (void)xml.finish(); // no sink to stop it
    return xml.takeBytes();
}

// Returns only the text of the attribute v, between v=" and the next quote.
QByteArray realOf(double value)
{
    XmlRowWriter xml;
    xml.startElement("r");
    xml.real("v", value);
    xml.endElement();
    (void)xml.finish(); // no sink to stop it
    const QByteArray bytes = xml.takeBytes();
    // The + 3 steps over the three characters v=".
    const qsizetype start = bytes.indexOf("v=\"") + 3;
    return bytes.mid(start, bytes.indexOf('"', start) - start);
}

} // namespace

class tst_XmlRowWriter : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }
    // Nested, empty and filled elements are laid out as QXmlStreamWriter lays
    // them out with automatic formatting and an indent of one blank.
    void layoutIsQXmlStreamWriters()
    {
        // The reference bytes come from QXmlStreamWriter with automatic formatting and a one-blank
        // indent. XmlRowWriter must match them byte for byte, including the XML declaration, the
        // self-closed Empty element and the nesting.
        QByteArray expected;
        QXmlStreamWriter qt(&expected);
        qt.setAutoFormatting(true);
        qt.setAutoFormattingIndent(1);
        qt.writeStartDocument();
        qt.writeStartElement(QStringLiteral("Root"));
        qt.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
        qt.writeStartElement(QStringLiteral("row"));
        qt.writeAttribute(QStringLiteral("a"), QStringLiteral("x & <y> \"z\" é ✓ 😀"));
        qt.writeStartElement(QStringLiteral("Empty"));
        qt.writeEndElement();
        qt.writeStartElement(QStringLiteral("Level"));
        qt.writeStartElement(QStringLiteral("row"));
        qt.writeAttribute(QStringLiteral("b"), QStringLiteral("true"));
        qt.writeEndElement();
        qt.writeEndElement();
        qt.writeEndElement();
        qt.writeEndElement();
        qt.writeEndDocument();

        XmlRowWriter xml;
        xml.startElement("Root");
        // integer() and truth() must give the same text as writing "1" and "true" as plain
        // attributes.
        xml.integer("version", 1);
        xml.startElement("row");
        xml.text("a", QStringLiteral("x & <y> \"z\" é ✓ 😀"));
        xml.startElement("Empty");
        xml.endElement();
        xml.startElement("Level");
        xml.startElement("row");
        xml.truth("b", true);
        xml.endElement();
        xml.endElement();
        xml.endElement();
        xml.endElement();
        QVERIFY(xml.finish());
        QCOMPARE(xml.takeBytes(), expected);
    }

    void textsAreEscapedAndCleaned_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("written");
        // <, >, & and the double quote are escaped; the apostrophe is kept. Tab, LF and CR become
        // character references. Other control characters, U+FFFE, U+FFFF and lone surrogates are
        // dropped. A surrogate pair becomes one four-byte UTF-8 sequence.
        QTest::newRow("markup") << QStringLiteral("<a href=\"x\">&</a>")
                                << QByteArray("&lt;a href=&quot;x&quot;&gt;&amp;&lt;/a&gt;");
        QTest::newRow("apostrophe kept") << QStringLiteral("it's") << QByteArray("it's");
        QTest::newRow("blanks as references")
            << QStringLiteral("a\tb\nc\r\n") << QByteArray("a&#9;b&#10;c&#13;&#10;");
        QTest::newRow("other controls dropped")
            << QString::fromUtf16(u"a\u0001b\u001Fc\u000Bd") << QByteArray("abcd");
        QTest::newRow("non-characters dropped")
            << QString::fromUtf16(u"a\uFFFEb\uFFFFc") << QByteArray("abc");
        QTest::newRow("two- and three-byte UTF-8")
            << QString::fromUtf16(u"é€") << QByteArray("\xC3\xA9\xE2\x82\xAC");
        QTest::newRow("surrogate pair")
            << QString::fromUtf16(u"\U0001F600") << QByteArray("\xF0\x9F\x98\x80");
        QTest::newRow("lone surrogates dropped")
            << (QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b") + QChar(0xDC00))
            << QByteArray("ab");
        QTest::newRow("empty") << QString() << QByteArray();
    }
    void textsAreEscapedAndCleaned()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, written);
        // The expected document is the declaration, a newline, the self-closed r element and a
        // final newline.
        QCOMPARE(oneAttribute(text),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r v=\"" + written + "\"/>\n");
    }

    // Doubles are written as QString::number writes them with the shortest
    // exact precision, whatever the user's locale, and read back exactly.
    void realsAreShortestAndExact()
    {
        // The default locale is saved so it can be restored at the end.
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::German));
        // The known cases: -0.0 is written "0", NaN and the infinities as "nan", "inf" and "-inf",
        // and exponents have at least two digits ("1e-05"). 91648005026873344.0 is written
        // "91648005026873340", the shortest digits that read back to the same double.
        const struct {
            double Value;
            const char* Text;
        } known[] = {{0.1, "0.1"}, {-2, "-2"}, {1e-5, "1e-05"}, {0.001, "0.001"}, {1e5, "1e+05"},
            {1200000, "1200000"}, {1e21, "1e+21"}, {0.30000000000000004, "0.30000000000000004"},
            {-0.0, "0"}, {std::numeric_limits<double>::quiet_NaN(), "nan"},
            {std::numeric_limits<double>::infinity(), "inf"},
            {-std::numeric_limits<double>::infinity(), "-inf"}, {5e-324, "5e-324"},
            {91648005026873344.0, "91648005026873340"}};
        for (const auto& k : known)
            QCOMPARE(realOf(k.Value), QByteArray(k.Text));
        // A fixed seed makes every run check the same values.
        QRandomGenerator random(5);
        for (int i = 0; i < 20000; ++i) {
            double value = 0;
            // Even steps take a random bit pattern as a double. Odd steps take an integer below
            // 2^24 scaled by a power of two from 2^-60 to 2^59.
            const quint64 bits = random.generate64();
            std::memcpy(&value, &bits, sizeof value);
            if (i % 2)
                value = std::ldexp(double(random.bounded(1 << 24)), random.bounded(120) - 60);
            // NaN never compares equal to itself; infinities are covered by the known cases above.
            if (!std::isfinite(value))
                continue;
            const QByteArray text = realOf(value);
            // QString::number does not use the default locale, so it gives the reference text even
            // under German.
            QCOMPARE(text, QString::number(value, 'g', QLocale::FloatingPointShortest).toLatin1());
            double back = 0;
            // std::from_chars parses in the C locale and exactly, so getting back the same double
            // shows the written digits lose nothing.
            std::from_chars(text.constData(), text.constData() + text.size(), back);
            QCOMPARE(back, value);
        }
        QLocale::setDefault(before);
    }
};

QTEST_GUILESS_MAIN(tst_XmlRowWriter)
#include "tst_XmlRowWriter.moc"
