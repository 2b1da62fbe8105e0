// PdfReader: what a printed PDF holds, read with poppler's tools: the page
// count and size (pdfinfo), each page's text laid out as printed
// (pdftotext -layout) and each page rendered to an image (pdftoppm).
#pragma once

#include <QImage>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace PdfReader {

// The number of pages; -1 when the file is no PDF.
int Pages(const QString& path);
// The size of page 1 in points (612 x 792 for US Letter portrait).
QSizeF PageSize(const QString& path);
// The text of page n (1-based) as pdftotext -layout lays it out (no form feed).
QString Text(const QString& path, int page);
// Page n rendered at dpi, in grey.
QImage Render(const QString& path, int page, int dpi = 72);

} // namespace PdfReader
