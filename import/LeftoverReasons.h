// LeftoverReasons: why a merge left lines over, counted by kind of reason, for
// the few lines that end the merge in the progress window.
//
// A reason is the rule that refused a line: the check and the field it
// concerns (ParseLabData::Refusal) and, where one check has several rules (the
// rules of names, the faults of a date), the rule's own words, without the
// values the line held. So every count that reads two ways ("6.978",
// "1.234", ...) is one reason whatever its digits, while a name that is a lone
// "~" and one that begins with "[" are two. The first line of each reason is
// kept with its reason in words, as the merge window's Syntax Check gives it
// for that line, and those words are true of every line counted with it.
#pragma once

#include "import/ParseLabData.h"
#include "import/clsMergeFormat.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <vector>

class LeftoverReasons {
public:
    // Reasons of lines cut and checked by format.
    explicit LeftoverReasons(const clsMergeFormat& format);

    // Counts line `line` (from 1), whose bytes the format's checks refuse,
    // for the reason they give (the plain path of the merge: the line
    // decoded, ExtractRecordFields, ValidateRecord), or, where a quote the
    // format does not read moved the line's values, for that
    // (QuotedDelimiterReason): all such lines are one reason.
    void addRefused(qint64 line, QByteArrayView bytes);
    // Counts line `line` for a reason the checks do not give (the study's own
    // refusal of the record), told in text.
    void add(qint64 line, const ParseLabData::Refusal& refusal, const QString& text);
    // The lines counted.
    [[nodiscard]] qint64 lines() const { return counted; }

    // The lines that tell the reasons, for the end of a merge: a heading; the
    // `shown` most frequent kinds (most lines first, then the one met first),
    // each as "92,142 lines (first at line 2): " and the reason of its first
    // line; a line for the lines of the other kinds; and, when a kind shown is
    // a count not written as the merge's help page says numbers are written,
    // where to read it. Counts and line numbers are grouped as the user's
    // locale groups numbers. None when no line was counted.
    [[nodiscard]] QStringList summary(int shown = 3) const;
    // Whether summary(shown) says where to read how numbers are written, so
    // that the help the progress window offers opens there.
    [[nodiscard]] bool pointsToNumbers(int shown = 3) const;

private:
    struct Reason {
        ParseLabData::Refusal refusal; // the check and its field
        QString rule;                  // the rule's words, without the line's values
        qint64 lines = 0;              // lines of this kind
        qint64 firstLine = 0;          // the first of them
        QString text;                  // the reason of the first, in words
    };
    // The reasons most lines first; among equals the one met first.
    [[nodiscard]] std::vector<const Reason*> byLines() const;
    std::vector<Reason> reasons; // in the order first met
    qint64 counted = 0;          // lines counted
    clsMergeFormat format;       // the format the lines were cut by
};
