// XmlRowReader: the elements of an XML file one by one, each with its
// attributes as UTF-8 texts (references resolved), for readers that walk a
// file of rows and levels.
//
// Two readers stand behind it. StreamReader is QXmlStreamReader and takes any
// XML; its failures carry QXmlStreamReader's message and position. QuickReader
// takes only the plain form XmlRowWriter writes (declaration, elements,
// attributes in double quotes, the five entities and character references,
// blanks between elements) straight from the bytes, several times faster;
// anything else, broken or merely unusual, makes it fail, and the caller reads
// the file again with StreamReader. So every file is taken or refused, and
// described, as QXmlStreamReader takes it. Both refuse a value, text or
// comment longer than XmlValueLimit::MaxValueBytes, StreamReader before it
// starts parsing.
//
// Failures are thrown as PlotDocumentFile::ReadError.
#pragma once

#include <QByteArrayView>

#include <memory>
#include <span>
#include <string_view>

struct XmlAttribute {
    std::string_view Name;  // as written
    std::string_view Value; // UTF-8, entities and character references resolved
};

class XmlRowReader {
public:
    virtual ~XmlRowReader() = default;

    // Moves to the document element.
    virtual void documentElement() = 0;
    // Moves to the next child element of the element the reader is in (true) or
    // to that element's end (false). Text other than blanks between elements is
    // refused.
    [[nodiscard]] virtual bool nextChild() = 0;
    // After the document element: nothing but blanks (and comments) to the end.
    virtual void end() = 0;

    // The current element's name, its line (0 where not known) and its
    // attributes. The attributes stay valid until the next element at the same
    // depth is reached.
    [[nodiscard]] virtual std::string_view name() const = 0;
    [[nodiscard]] virtual qint64 line() const = 0;
    [[nodiscard]] virtual std::span<const XmlAttribute> attributes() = 0;

    // The readers over bytes that outlive them.
    [[nodiscard]] static std::unique_ptr<XmlRowReader> Quick(QByteArrayView bytes);
    [[nodiscard]] static std::unique_ptr<XmlRowReader> Stream(QByteArrayView bytes);
};
