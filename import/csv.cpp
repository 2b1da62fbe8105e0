// csv: the token reader and the line splitter of delimited text.
#include "csv.h"

namespace csv {

namespace {

const QChar Quote = QLatin1Char('"');

QString unterminated() { return QStringLiteral("Unterminated quoted string"); }

// Reads a quoted token; text starts with the opening quote.
QString readQuoted(QString& text, QString& error)
{
    QString token;
    qsizetype pos = 1; // the opening quote is dropped
    const qsizetype n = text.size();
    if (pos >= n) {
        text.clear();
        error = unterminated();
        return token;
    }
    while (pos < n) {
        const QChar c = text.at(pos++);
        if (pos == n) {
            // The character taken was the last one: only a quote closes here.
            if (c != Quote)
                error = unterminated();
            break;
        }
        if (c != Quote) {
            token.append(c);
            continue;
        }
        // A quote closes unless two or more characters follow and the next is a
        // quote too (a doubled quote standing for one).
        if (n - pos < 2 || text.at(pos) != Quote)
            break;
        ++pos;
        token.append(Quote);
    }
    text.remove(0, pos);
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
    error.clear();
    if (text.isEmpty())
        return {};
    if (text.front() == Quote)
        return readQuoted(text, error);

    QString token;
    const qsizetype at = text.indexOf(delimiter);
    if (at < 0) {
        token = text;
        text.clear();
    } else {
        token = text.left(at);
        text.remove(0, at);
    }
    if (token.contains(Quote)) {
        error = QStringLiteral("Single quotes not allowed in unquoted string");
        return {};
    }
    return token;
}

int SplitDelimitedLine(const QString& delimiterName, const QString& line, QStringList& fields,
                       QString& error)
{
    const QString delimiter = ResolveDelimiter(delimiterName);
    const bool quoted = delimiterName.compare(QLatin1String("<CSV>"), Qt::CaseInsensitive) == 0;
    error.clear();
    fields = QStringList{QString()};
    if (line.isEmpty())
        return 0;

    // Plain cutting walks the line by position; quoted reading hands the rest
    // of the line to the token reader, which shortens it.
    QString rest;
    qsizetype pos = 0;
    if (quoted)
        rest = line;
    auto remaining = [&]() { return quoted ? QStringView(rest) : QStringView(line).mid(pos); };

    // The next field from the front of what remains; false when quoted
    // reading failed.
    auto nextField = [&](QString& field) {
        if (quoted) {
            field = ParseQuotedToken(rest, error, delimiter);
            return error.isEmpty();
        }
        const qsizetype at = line.indexOf(delimiter, pos);
        const qsizetype end = at < 0 ? line.size() : at;
        field = line.mid(pos, end - pos);
        pos = end;
        return true;
    };

    QString field;
    if (!nextField(field))
        return 0;
    fields.append(field.remove(Quote));
    int count = 1;
    while (!remaining().isEmpty()) {
        // Only one character is compared with the whole delimiter, so a
        // delimiter of two or more characters never matches here.
        const QString found = remaining().left(1).toString();
        if (found != delimiter) {
            error = QStringLiteral("Illegal delimiter, expecting (") + delimiter
                + QStringLiteral(") but got (") + found + QStringLiteral(").");
            return count;
        }
        if (quoted)
            rest.remove(0, 1);
        else
            ++pos;
        if (!nextField(field))
            return count;
        fields.append(field.remove(Quote));
        ++count;
    }
    return count;
}

} // namespace csv
