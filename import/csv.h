// csv: the token reader and the line splitter of delimited text. They cut
// import lines into columns, and the settings store and the save dialog borrow
// them for quoted list items and "|"-separated filters.
//
// Problems are returned as message texts, never raised. Text is handled as
// QString (UTF-16); a delimiter is compared exactly, case-sensitively.
#pragma once

#include <QString>
#include <QStringList>

namespace csv {

// The delimiter a delimiter name stands for: "<space>" a blank, "<tab>" the tab
// character, "<CSV>" a comma (names compared ignoring case); any other text is
// its own delimiter.
[[nodiscard]] QString ResolveDelimiter(const QString& delimiterName);

// Reads the next token from the front of text and leaves in text what follows
// it; the delimiter itself is never consumed. error is emptied first.
// - Empty text: empty token.
// - Text starting with a double quote: the characters up to the closing quote,
//   a doubled quote standing for one. The text then starts after the closing
//   quote. An unclosed quote gives the characters read so far and the error
//   "Unterminated quoted string".
// - Otherwise: the text before the first delimiter (all of it when there is
//   none); the text keeps the delimiter and the rest. Such a token holding a
//   double quote is refused: empty token, error "Single quotes not allowed in
//   unquoted string".
[[nodiscard]] QString ParseQuotedToken(QString& text, QString& error, const QString& delimiter);

// Splits line at the delimiter named by delimiterName (see ResolveDelimiter;
// only "<CSV>" reads quoted fields through ParseQuotedToken, the others cut
// plainly and allow quotes inside fields). fields receives the fields from
// index 1, every double quote removed; index 0 holds an empty text. Returns
// the number of fields; error is empty on success, else the token reader's
// message or "Illegal delimiter, expecting (d) but got (c)." with the fields
// read so far kept. An empty line, or a first field that fails, gives 0 and
// fields holding only the empty element 0.
[[nodiscard]] int SplitDelimitedLine(
    const QString& delimiterName, const QString& line, QStringList& fields, QString& error);

} // namespace csv
