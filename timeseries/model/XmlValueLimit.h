// XmlValueLimit: the longest value the readers of XML rows take, and a scan of
// a file's bytes for the first value longer than that, made before the file is
// handed to QXmlStreamReader, which would take a value of any length whole into
// memory before it could be refused.
//
// The values of a plot document are names, units, labels and short texts (the
// longest a user text of 255 characters, a study's names at most 64): a value
// a thousand times longer is no plot's, and the window would take seconds to
// lay out a name of that length.
#pragma once

#include <QByteArrayView>

namespace XmlValueLimit {

// The most bytes an attribute value may span in the file, as written
// (references not yet resolved).
inline constexpr qsizetype MaxValueBytes = 64 * 1024;

// The line (from 1) where the first attribute value, text, comment,
// processing instruction, CDATA section or document type declaration longer
// than maxBytes begins, or 0 when there is none. Markup is recognised as far
// as needed to tell these apart; the bytes need not be well-formed.
[[nodiscard]] qint64 FirstOversized(QByteArrayView bytes, qsizetype maxBytes = MaxValueBytes);

} // namespace XmlValueLimit
