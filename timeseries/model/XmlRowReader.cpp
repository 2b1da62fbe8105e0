// XmlRowReader over QXmlStreamReader: any XML, with its messages.
#include "timeseries/model/XmlRowReader.h"

#include "timeseries/model/PlotDocumentFile.h"
#include "timeseries/model/XmlValueLimit.h"

#include <QXmlStreamReader>

#include <deque>
#include <string>
#include <vector>

using PlotDocumentFile::ReadError;

namespace {

class StreamXmlRowReader : public XmlRowReader {
public:
    explicit StreamXmlRowReader(QByteArrayView bytes)
        : m_bytes(bytes), m_xml(QByteArray::fromRawData(bytes.data(), bytes.size()))
    {
    }

    void documentElement() override
    {
        // QXmlStreamReader takes a value whole before it can be looked at:
        // one longer than any plot's is refused before the parser sees it.
        if (const qint64 line = XmlValueLimit::FirstOversized(m_bytes))
            throw ReadError {PlotDocumentFile::ErrorBadValue,
                QStringLiteral("A value of more than %1 bytes at line %2")
                    .arg(XmlValueLimit::MaxValueBytes)
                    .arg(line)};
        while (!m_xml.atEnd()) {
            if (m_xml.readNext() == QXmlStreamReader::StartElement) {
                entered();
                return;
            }
        }
        parserFailure();
    }

    bool nextChild() override
    {
        while (!m_xml.atEnd()) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::StartElement:
                entered();
                return true;
            case QXmlStreamReader::EndElement:
                m_name = m_xml.name().toUtf8().toStdString();
                --m_depth;
                return false;
            case QXmlStreamReader::Characters:
                if (!m_xml.isWhitespace())
                    throw ReadError {PlotDocumentFile::ErrorUnexpectedElement,
                        QStringLiteral("Unexpected text at line %1").arg(m_xml.lineNumber())};
                break;
            default:
                break;
            }
        }
        parserFailure();
    }

    void end() override
    {
        while (!m_xml.atEnd())
            if (m_xml.readNext() == QXmlStreamReader::StartElement)
                throw ReadError {PlotDocumentFile::ErrorNotWellFormed,
                    QStringLiteral("Second document element")};
        if (m_xml.hasError())
            parserFailure();
    }

    std::string_view name() const override { return m_name; }
    qint64 line() const override { return m_xml.lineNumber(); }

    std::span<const XmlAttribute> attributes() override
    {
        Level& level = m_levels[m_depth - 1];
        const QXmlStreamAttributes attributes = m_xml.attributes();
        level.Text.clear();
        for (const QXmlStreamAttribute& attribute : attributes) {
            level.Text += attribute.name().toUtf8().toStdString();
            level.Text += attribute.value().toUtf8().toStdString();
        }
        // The texts are in place; now the views into them.
        level.Attributes.clear();
        std::size_t at = 0;
        for (const QXmlStreamAttribute& attribute : attributes) {
            const std::size_t name = attribute.name().toUtf8().size();
            const std::size_t value = attribute.value().toUtf8().size();
            level.Attributes.push_back({std::string_view(level.Text).substr(at, name),
                std::string_view(level.Text).substr(at + name, value)});
            at += name + value;
        }
        return level.Attributes;
    }

private:
    struct Level {
        std::string Text;                     // the names and values, one after the other
        std::vector<XmlAttribute> Attributes; // views into Text
    };

    QByteArrayView m_bytes;
    QXmlStreamReader m_xml;
    std::string m_name;         // the current element's name
    std::deque<Level> m_levels; // attributes of the elements open, by depth (a deque: growing
                                // it moves no level whose views are in use)
    std::size_t m_depth = 0;    // elements open

    void entered()
    {
        m_name = m_xml.name().toUtf8().toStdString();
        if (m_levels.size() <= m_depth)
            m_levels.resize(m_depth + 1);
        ++m_depth;
    }

    [[noreturn]] void parserFailure()
    {
        if (!m_xml.hasError())
            throw ReadError {
                PlotDocumentFile::ErrorNotWellFormed, QStringLiteral("The file ends too soon")};
        // The parser's words end in a full stop ("Start tag expected."); the
        // place follows them in the same sentence.
        QString what = m_xml.errorString();
        while (what.endsWith(QLatin1Char('.')))
            what.chop(1);
        throw ReadError {PlotDocumentFile::ErrorNotWellFormed,
            QStringLiteral("%1 at line %2, column %3")
                .arg(what)
                .arg(m_xml.lineNumber())
                .arg(m_xml.columnNumber())};
    }
};

} // namespace

std::unique_ptr<XmlRowReader> XmlRowReader::Stream(QByteArrayView bytes)
{
    return std::make_unique<StreamXmlRowReader>(bytes);
}
