// Tests of the plot document's field lists as the file and the settings walk
// them: every entry, changed alone to a value no other field holds, comes back
// from a written file and from the stored defaults exactly, so an entry that one
// walker writes and another does not read, or reads into the wrong place, fails
// by its column name.
#include "PlotDocumentSamples.h"
#include "TestEnvironment.h"
#include "timeseries/model/PlotDocumentFields.h"
#include "timeseries/model/PlotDocumentFile.h"
#include "timeseries/model/PlotSettingsCompare.h"
#include "timeseries/model/TimeSeriesBase.h"

#include <QTest>

#include <functional>
#include <type_traits>

using namespace PlotDocumentFields;

using Change = std::function<void(PlotDocument&)>;
Q_DECLARE_METATYPE(Change)

namespace {

// A value other than value, that the file holds exactly.
template <typename T> T otherValue(const T& value)
{
    if constexpr (std::is_same_v<T, bool>)
        return !value;
    else if constexpr (std::is_integral_v<T>)
        return T(value + 7);
    else if constexpr (std::is_same_v<T, double>)
        return value + 0.25;
    else if constexpr (std::is_same_v<T, QString>)
        return value + QStringLiteral("x");
    else
        return value.isValid() ? value.addDays(1) : QDateTime(QDate(2020, 2, 3), QTime(4, 5, 6));
}

// A value other than value, that the settings hold exactly.
template <typename T> T otherSetting(SettingForm form, const T& value)
{
    switch (form) {
    case LimitWord:
        return T((qint32(value) + 1) % 4);
    case TickWord:
        return T(qint32(value) == TicksManual ? TicksAuto : TicksManual);
    case Number:
        return T(value + 0.25);
    case WholeNumber:
    case NotStored:
        break;
    }
    return T(value + 7);
}

// The record's entry number index gets change(entry, field).
template <typename Record, typename Changer>
void changeField(Record& record, int index, const Changer& change)
{
    int n = 0;
    ForEachField(
        [&](const Field& field, auto& value) {
            if (n++ == index)
                change(field, value);
        },
        record);
}

// One row per entry of the record that pick finds in a document, named by
// where and the entry's column, that changes that entry alone.
template <typename Record>
void addFileRows(const QString& where, std::function<Record&(PlotDocument&)> pick)
{
    Record probe {};
    int n = 0;
    ForEachField(
        [&](const Field& field, const auto&) {
            const int index = n++;
            if (field.Read == NotRead)
                return; // the reader sets it from the path or the lines
            QTest::newRow(qPrintable(where + QLatin1String(field.Column)))
                << Change([pick, index](PlotDocument& doc) {
                       changeField(pick(doc), index,
                           [](const Field&, auto& value) { value = otherValue(value); });
                   });
        },
        probe);
}

// Entry number entry of an axis (an index of ValueAxes; -1 the time axis) is
// the same in a and b.
bool sameField(const PlotInfo& a, const PlotInfo& b, int axis, int entry)
{
    bool same = false;
    const auto compare = [&](const auto& x, const auto& y) {
        int n = 0;
        ForEachField(
            [&](const Field&, const auto& u, const auto& v) {
                if (n++ == entry)
                    same = u == v;
            },
            x, y);
    };
    if (axis < 0)
        compare(a.TimeAxis, b.TimeAxis);
    else
        compare(a.*ValueAxes[axis].Member, b.*ValueAxes[axis].Member);
    return same;
}

} // namespace

class tst_PlotDocumentFields : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }

    // A scatter plot has every kind of row: both kinds of lines, points, and
    // axis settings whose scatter entries count.
    void everyFieldComesBackFromTheFile_data()
    {
        QTest::addColumn<Change>("change");
        addFileRows<PlotDocument>(
            QStringLiteral("document "), [](PlotDocument& d) -> PlotDocument& { return d; });
        addFileRows<PlotInfo>(
            QStringLiteral("info "), [](PlotDocument& d) -> PlotInfo& { return d.PlotInfo; });
        for (const ValueAxis& axis : ValueAxes)
            addFileRows<PlotAxis>(QLatin1String(axis.Prefix) + QStringLiteral(" axis "),
                [member = axis.Member](
                    PlotDocument& d) -> PlotAxis& { return d.PlotInfo.*member; });
        addFileRows<TimeAxis>(QStringLiteral("time axis "),
            [](PlotDocument& d) -> TimeAxis& { return d.PlotInfo.TimeAxis; });
        addFileRows<PlotLine>(QStringLiteral("line "),
            [](PlotDocument& d) -> PlotLine& { return d.TimeSeriesLines(0, 1); });
        addFileRows<PlotLine>(QStringLiteral("scatter line "),
            [](PlotDocument& d) -> PlotLine& { return d.ScatterLines(0, 1); });
        addFileRows<PlotPoint>(QStringLiteral("point "),
            [](PlotDocument& d) -> PlotPoint& { return d.TimeSeriesLines(0, 1).Points[2]; });
        addFileRows<PlotPoint>(QStringLiteral("scatter point "),
            [](PlotDocument& d) -> PlotPoint& { return d.ScatterLines(0, 1).Points[1]; });
    }
    void everyFieldComesBackFromTheFile()
    {
        QFETCH(Change, change);
        PlotDocument doc = PlotDocumentSamples::Scatter();
        const QByteArray before = PlotDocumentFile::Write(doc);
        change(doc);
        const QByteArray bytes = PlotDocumentFile::Write(doc);
        QVERIFY2(bytes != before, "the change is not written");
        PlotDocument read;
        PlotDocumentFile::ReadError error;
        QVERIFY2(PlotDocumentFile::Read(bytes, doc.FileName, read, error),
            qPrintable(error.Description));
        QCOMPARE(PlotDocumentSamples::Difference(doc, read), QString());
        QCOMPARE(PlotDocumentFile::Write(read), bytes);
    }

    // Every stored entry of every axis, changed alone, is what a new plot
    // reads back as its default.
    void everyStoredFieldComesBackFromTheSettings_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<int>("axis"); // an index of ValueAxes; -1 the time axis
        QTest::addColumn<int>("entry");
        const auto addRows = [](const auto& probe, const QString& where, int axis) {
            int n = 0;
            ForEachField(
                [&](const Field& field, const auto&) {
                    const int index = n++;
                    if (field.Stored.Form == NotStored)
                        return;
                    const Change change = [axis, index](PlotDocument& d) {
                        const auto set = [](const Field& f, auto& value) {
                            if constexpr (std::is_arithmetic_v<
                                              std::remove_cvref_t<decltype(value)>>)
                                value = otherSetting(f.Stored.Form, value);
                        };
                        if (axis < 0)
                            changeField(d.PlotInfo.TimeAxis, index, set);
                        else
                            changeField(d.PlotInfo.*ValueAxes[axis].Member, index, set);
                    };
                    QTest::newRow(qPrintable(where + QLatin1String(field.Stored.Key)))
                        << change << axis << index;
                },
                probe);
        };
        for (int axis = 0; axis < int(std::size(ValueAxes)); ++axis)
            addRows(PlotAxis {}, QLatin1String(ValueAxes[axis].Prefix), axis);
        addRows(TimeAxis {}, QString(), -1);
    }
    void everyStoredFieldComesBackFromTheSettings()
    {
        QFETCH(Change, change);
        QFETCH(int, axis);
        QFETCH(int, entry);
        const QString section = QStringLiteral("TimeSeries");
        PlotDocument doc;
        TimeSeriesBase::LoadDefaultAxesFromIni(doc.PlotInfo, QString(), section);
        const PlotInfo defaults = doc.PlotInfo;
        change(doc);
        QVERIFY(!sameField(defaults, doc.PlotInfo, axis, entry));
        TimeSeriesBase::SaveDefaultAxesToIni(doc.PlotInfo, section);
        PlotInfo read;
        TimeSeriesBase::LoadDefaultAxesFromIni(read, QString(), section);
        QVERIFY(sameField(read, doc.PlotInfo, axis, entry));
        // No other setting moved.
        QVERIFY(TimeSeriesBase::PlotSettingsEqual(read, doc.PlotInfo));
        // Back to the defaults for the next row.
        TimeSeriesBase::SaveDefaultAxesToIni(defaults, section);
    }
};

QTEST_GUILESS_MAIN(tst_PlotDocumentFields)
#include "tst_PlotDocumentFields.moc"
