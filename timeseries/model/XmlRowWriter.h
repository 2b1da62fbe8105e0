// XmlRowWriter: writes an XML file of elements and attributes straight as
// UTF-8 bytes, laid out exactly as QXmlStreamWriter lays it out with automatic
// formatting and an indent of one blank:
//
//   <?xml version="1.0" encoding="UTF-8"?>
//   <Root a="1">
//    <Child b="x &amp; y"/>
//   </Root>
//
// It exists for speed: a plot document holds millions of values, and
// QXmlStreamWriter makes a string per value. Numbers use the C locale,
// integers their decimal form and doubles the shortest text that reads back
// to the same value ("nan", "inf" and "-inf" included; minus zero as "0").
// Attribute values are escaped as QXmlStreamWriter escapes them (& < > " and
// tab, line feed and carriage return as character references); characters
// XML 1.0 cannot carry (other control characters, U+FFFE, U+FFFF, unpaired
// surrogates) are dropped.
//
// The bytes go either into one array (bytes()) or, in pieces of about a
// megabyte, to a sink that may stop the writing.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <string_view>
#include <vector>

class XmlRowWriter {
public:
    // Receives the next piece of the file; false stops the writing.
    using Sink = std::function<bool(QByteArrayView piece)>;

    // Writes the XML declaration. Without a sink the bytes are kept.
    explicit XmlRowWriter(Sink sink = {});
    // A piece of a file, without the declaration, to be written by raw() into
    // the writer that is depth elements deep where the piece belongs.
    enum FragmentTag { Fragment };
    XmlRowWriter(FragmentTag, int depth);

    void startElement(std::string_view name);
    void endElement();
    // Attributes of the element just started.
    void text(std::string_view name, QStringView value);
    void integer(std::string_view name, qint64 value);
    void real(std::string_view name, double value);
    void truth(std::string_view name, bool value);
    // A fragment's bytes, as the next children of the current element.
    void raw(QByteArrayView bytes);
    // Makes room for about that many more bytes at once, saving the copies of
    // growing step by step.
    void expect(qsizetype bytes);

    // Closes the document with a line break and hands over the last piece.
    // False when the sink stopped the writing.
    [[nodiscard]] bool finish();
    // The whole file, when there is no sink.
    [[nodiscard]] QByteArray takeBytes();

    // The text a double is written as.
    [[nodiscard]] static QString realText(double value);

private:
    QByteArray m_buffer;                  // bytes not yet handed to the sink
    qsizetype m_used = 0;                 // bytes of m_buffer in use
    Sink m_sink;                          // empty: keep everything in m_buffer
    bool m_stopped = false;               // the sink asked to stop
    bool m_open = false;                  // the last start tag is still open for attributes
    std::vector<std::string_view> m_tags; // open elements, outermost first

    [[nodiscard]] char* reserve(qsizetype bytes); // room for that many more bytes
    void append(std::string_view bytes);
    void attributeStart(std::string_view name);
    void closeStartTag();
    void newLine();
    void flush();
};
