// TableDisplayOptions: the five display options every table window shares,
// kept in section "Tables" of the settings store:
//
//   key            written           default   read as
//   Footers        "Show" / "Hide"   "Show"    true when "Show" (any case)
//   DisplayColors  "Color" / "Black" "Color"   true when "Color" (any case)
//   Font           font name         "Arial"   text
//   FontSize       points ("8.25")   "8.25"    single, "." decimal, 4 to 24
//   LockColumn     "Locked" / "Free" "Free"    true when "Locked" (any case)
//
// One instance serves the program. A change is saved at once and announced by
// a signal, which every open table window follows. The store never fails a
// read (a missing or bad value gives the default), so loading the options
// needs no error dialog.
#pragma once

#include <QColor>
#include <QObject>
#include <QString>

class TableDisplayOptions : public QObject {
    Q_OBJECT
public:
    static constexpr double SmallestFontSize = 4;
    static constexpr double LargestFontSize = 24;

    static TableDisplayOptions& instance();

    // Reads all five options from the store; announces what changed.
    void Read();
    // Reads Font and FontSize again (the page-layout dialog may have written
    // them); announces a change.
    void ReReadFont();

    [[nodiscard]] bool ShowTableFooters() const { return footers; }
    [[nodiscard]] bool ShowTableColours() const { return colours; }
    [[nodiscard]] bool LockFirstColumn() const { return lock; }
    [[nodiscard]] QString TableFontName() const { return fontName; }
    [[nodiscard]] double TableFontSize() const { return fontSize; }

    // Each saves its key and announces the change.
    void setShowTableFooters(bool show);
    void setShowTableColours(bool show);
    void setLockFirstColumn(bool locked);
    // A blank name keeps the current one; the size is held to 4..24. False
    // (nothing saved or announced) when name (any case) and size are unchanged.
    [[nodiscard]] bool setTableFont(const QString& name, double size);

    // The text colour of a row or footnote flag: the highest of bits 1..5 set
    // decides (2 red, 4 purple, 8 blue, 16 magenta, 32 green); black when none.
    [[nodiscard]] static QColor FooterColour(int colourFlag);
    // Background of a row with (true) or without the band bit.
    [[nodiscard]] static QColor BandColour(bool shaded);

signals:
    void footersChanged();
    void coloursChanged();
    void lockChanged();
    void fontChanged();

private:
    TableDisplayOptions() = default;
    void applyFont(const QString& name, double size);

    bool footers = true;
    bool colours = true;
    bool lock = false;
    QString fontName = QStringLiteral("Arial");
    double fontSize = 8.25;
};
