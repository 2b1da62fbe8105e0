// HelpAnchor: where a help page's anchor stands in the document the help
// window shows, for tests that check the page opened at its place.
#pragma once

#include <QString>
#include <QTextBlock>
#include <QTextDocument>

namespace HelpAnchor {

// Where the anchor name starts in the document, or -1.
inline int positionOf(const QTextDocument& document, const QString& name)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().anchorNames().contains(name))
                return it.fragment().position();
    return -1;
}

} // namespace HelpAnchor
