// csv: the token reader and the line splitter of delimited text.
#include "import/csv.h"

namespace csv {

namespace {

const QChar Quote = QLatin1Char('"');

[[nodiscard]] QString unterminated()
{
    return QStringLiteral("Unterminated quoted string");
}

// Reads the token that starts at text[from] and sets `next` to the position
// after it (the delimiter, or whatever follows a closing quote). Works by
// position so that splitting a line copies each field once.
[[nodiscard]] QString tokenAt(
    const QString& text, qsizetype from, QString& error, const QString& delimiter, qsizetype& next)
{
    error.clear();
    const qsizetype n = text.size();
    if (from >= n) {
        next = n;
        return {};
    }
    if (text.at(from) != Quote) {
        const qsizetype at = text.indexOf(delimiter, from);
        next = at < 0 ? n : at;
        const QStringView token = QStringView(text).mid(from, next - from);
        if (token.contains(Quote)) {
            error = QStringLiteral("Single quotes not allowed in unquoted string");
            return {};
        }
        return token.toString();
    }

    qsizetype pos = from + 1; // the opening quote is dropped
    if (pos >= n) {
        next = n;
        error = unterminated();
        return {};
    }
    QString token;
    while (pos < n) {
        // Runs of ordinary characters are copied at once.
        const qsizetype quote = text.indexOf(Quote, pos);
        const qsizetype stop = quote < 0 ? n : quote;
        if (stop == n) {
            // The text ends inside the quotes: the last character is lost with
            // the error, as it would be were it the missing closing quote.
            token.append(QStringView(text).mid(pos, n - 1 - pos));
            error = unterminated();
            pos = n;
            break;
        }
        token.append(QStringView(text).mid(pos, stop - pos));
        pos = stop + 1; // the quote is taken
        // A quote closes unless two or more characters follow it and the next
        // is a quote too (a doubled quote standing for one).
        if (pos == n || n - pos < 2 || text.at(pos) != Quote)
            break;
        ++pos;
        token.append(Quote);
    }
    next = pos;
    return token;
}

} // namespace

QString ResolveDelimiter(const QString& delimiterName)
{
    if (delimiterName.compare(QLatin1String("<space>"), Qt::CaseInsensitive) == 0)
        return QStringLiteral(" ");
    if (delimiterName.compare(QLatin1String("<tab>"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("\t");
    if (delimiterName.compare(QLatin1String("<CSV>"), Qt::CaseInsensitive) == 0)
        return QStringLiteral(",");
    return delimiterName;
}

QString ParseQuotedToken(QString& text, QString& error, const QString& delimiter)
{
    qsizetype next = 0;
    QString token = tokenAt(text, 0, error, delimiter, next);
    text.remove(0, next);
    return token;
}

int SplitDelimitedLine(
    const QString& delimiterName, const QString& line, QStringList& fields, QString& error)
{
    const QString delimiter = ResolveDelimiter(delimiterName);
    const bool quoted = delimiterName.compare(QLatin1String("<CSV>"), Qt::CaseInsensitive) == 0;
    error.clear();
    fields.clear(); // keeps the list's storage for the next line
    fields.append(QString());
    if (line.isEmpty())
        return 0;
    // No delimiter at all is a format not finished, not a wrong character met.
    if (delimiter.isEmpty()) {
        error = QStringLiteral("Segmentation Style Delimiter is missing");
        return 0;
    }

    qsizetype pos = 0;
    // The next field from pos on; false when quoted reading failed.
    auto nextField = [&](QString& field) {
        qsizetype next = 0;
        if (quoted) {
            field = tokenAt(line, pos, error, delimiter, next);
            pos = next;
            return error.isEmpty();
        }
        const qsizetype at = line.indexOf(delimiter, pos);
        next = at < 0 ? line.size() : at;
        field = line.mid(pos, next - pos);
        pos = next;
        return true;
    };

    QString field;
    if (!nextField(field))
        return 0;
    fields.append(field.remove(Quote));
    int count = 1;
    while (pos < line.size()) {
        // Only one character is compared with the whole delimiter, so a
        // delimiter of two or more characters never matches here.
        const QStringView found = QStringView(line).mid(pos, 1);
        if (found != delimiter) {
            error = QStringLiteral("Illegal delimiter, expecting (") + delimiter
                + QStringLiteral(") but got (") + found.toString() + QStringLiteral(").");
            return count;
        }
        ++pos;
        if (!nextField(field))
            return count;
        fields.append(field.remove(Quote));
        ++count;
    }
    return count;
}

} // namespace csv
