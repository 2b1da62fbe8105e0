// tst_AccentedRowsStyle: list rows hold the accents of capital letters.
#include "TestEnvironment.h"
#include "app/forms/AccentedRowsStyle.h"

#include <QListWidget>
#include <QTest>

class tst_AccentedRowsStyle : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::init(); }

    // A row's text is centred in it: the accent of each capital starts at or
    // below the row's top, in the font the list shows and in a larger one.
    void rowsHoldAccentedCapitals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("pointSize"); // 0: the list's own
        QTest::newRow("É") << QStringLiteral("\u00C9lvagrel") << 0;
        QTest::newRow("Ü") << QStringLiteral("\u00DCbelkeit") << 0;
        QTest::newRow("Ö, large") << QStringLiteral("\u00D6dem") << 14;
        QTest::newRow("Å") << QStringLiteral("\u00C5land") << 0;
    }
    void rowsHoldAccentedCapitals()
    {
        QFETCH(QString, name);
        QFETCH(int, pointSize);
        AccentedRowsStyle style;
        QListWidget list;
        list.setStyle(&style);
        if (pointSize > 0) {
            QFont font = list.font();
            font.setPointSize(pointSize);
            list.setFont(font);
        }
        list.addItems({name, QStringLiteral("Hypertonie")});
        list.resize(300, 200);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        const QFontMetrics metrics(list.font());
        const QRect row = list.visualItemRect(list.item(0));
        const int inkTop = (row.height() - metrics.height()) / 2 + metrics.ascent()
            + metrics.tightBoundingRect(name.left(1)).top();
        QVERIFY2(inkTop >= 0,
            qPrintable(QStringLiteral("row %1 px, ink from %2").arg(row.height()).arg(inkTop)));
        // A row of plain letters is as tall: every row is alike.
        QCOMPARE(list.visualItemRect(list.item(1)).height(), row.height());
    }
};

QTEST_MAIN(tst_AccentedRowsStyle)
#include "tst_AccentedRowsStyle.moc"
