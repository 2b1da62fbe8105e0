// PageText: page numbers, headings, titles and wrapped lines.
#include "printing/PageText.h"

#include "app/StringUtils.h"
#include "app/Textsize.h"
#include "platform/DrawingSurface.h"
#include "platform/PrintDevice.h"
#include "printing/PrintJobSettings.h"
#include "studydb/clsDB32API.h"
#include "studydb/clsDBWrapper.h"

#include <cmath>

namespace Print {

void PrintPageNumber(DrawingSurface& s, int pageNumber, int position, const PageArea& area)
{
    s.setFontSize(10);
    const QString text = QString::number(pageNumber);
    const double w = s.textWidth(text);
    const double h = s.textHeight(text);
    // Bottom centre is the default. For example, left 0, right 10000 and text width 300 give x
    // 4850. With y = bottom - h the text ends at the bottom edge whichever way the axis points,
    // because h carries the axis sign.
    double x = (area.right - area.left - w) / 2.0 + area.left;
    double y = area.bottom - h;
    // BottomCenter, and any unknown position, keep the default set above.
    switch (position) {
    case BottomLeft:
        x = area.left;
        break;
    case BottomRight:
        x = area.right - w;
        break;
    case TopLeft:
        x = area.left;
        y = area.top;
        break;
    case TopRight:
        x = area.right - w;
        y = area.top;
        break;
    case TopCenter:
        y = area.top;
        break;
    default:
        break;
    }
    s.setCurrentX(x);
    s.setCurrentY(y);
    s.print(text);
}

void PrintPageHeading(DrawingSurface& s, int pageNumber, bool pageNumbersOn, int position,
    const PageArea& area, const QString& leftText, const QString& rightText)
{
    // Reads the study name on every call. A job passes the name it read once to the other overload
    // instead.
    PrintPageHeading(
        s, pageNumber, pageNumbersOn, position, area, leftText, rightText, StudyName());
}

void PrintPageHeading(DrawingSurface& s, int pageNumber, bool pageNumbersOn, int position,
    const PageArea& area, const QString& leftText, const QString& rightText, const QString& name)
{
    s.setFontSize(10);
    if (pageNumbersOn) {
        // The number leaves a top corner that a text occupies. For example, TopLeft with leftText
        // set moves to TopRight when rightText is empty and to TopCenter when both are set.
        int at = position;
        if (position == TopLeft && !leftText.isEmpty())
            at = rightText.isEmpty() ? TopRight : TopCenter;
        else if (position == TopRight && !rightText.isEmpty())
            at = leftText.isEmpty() ? TopLeft : TopCenter;
        PrintPageNumber(s, pageNumber, at, area);
    }
    // X is set even for an empty rightText; only the print is skipped.
    s.setCurrentX(area.right - s.textWidth(rightText));
    s.setCurrentY(area.top);
    if (!rightText.isEmpty())
        s.print(rightText);
    // The original position, not the moved one, decides this. The name goes to the right edge only
    // when the number was asked for at the top left.
    s.setCurrentX(
        position == TopLeft && pageNumbersOn ? area.right - s.textWidth(name) : area.left);
    s.setCurrentY(area.top);
    if (!name.isEmpty())
        s.print(name);
}

QString FormatZoneText(const QString& site, const QString& zone)
{
    QString text;
    // For example, site "A" and zone "3" give "A [3]", and site "" with zone "3" gives "Zone: 3".
    if (!site.isEmpty())
        text = zone.isEmpty() ? site : site + QStringLiteral(" [") + zone + QStringLiteral("]");
    else if (!zone.isEmpty())
        text = QStringLiteral("Zone: ") + zone;
    return StringUtils::Trim(text);
}

QString StudyName()
{
    clsDB32API* db = DBWrapper().clsMyDB();
    // No database object or no open study gives an empty name, which the heading then leaves out.
    if (!db || !db->hasOpenStudy())
        return QString();
    // The name as last read, which the program keeps current: a page is
    // printed without reading the study, so a study that can no longer be
    // read stops no print.
    return db->SiteAsRead().Name;
}

} // namespace Print

namespace PageText {

double PrintPageTitle(PrintDevice& printer, const PrintJobSettings& job, const QString&)
{
    DrawingSurface& s = printer.surface();
    s.setScaleMode(Surface::ScaleMode::Twips);
    const QString title = StringUtils::Trim(job.Description);
    const bool wasUnderline = s.fontUnderline();
    const bool wasBold = s.fontBold();
    s.setFontUnderline(true);
    s.setFontBold(true);
    s.setFontSize(14);

    // Any non-zero Orientation selects the landscape margins.
    const PageMargins& m = job.Orientation != 0 ? job.LandscapeMargins : job.PortraitMargins;
    double offsetX = 0, offsetY = 0;
    const PageArea area = Print::PageAreaInTwips(printer, m, offsetX, offsetY);
    const double L = m.left * 1440.0 - offsetX;
    const double T = m.top * 1440.0 - offsetY;
    const double areaWidth = std::abs(area.right - area.left);

    // The title's height at 14 points is the box height, so FitTextToBox can only shrink the text
    // to fit 0.9 of the width.
    const double height = s.textHeight(title);
    s.setFontSize(Textsize::FitTextToBox(s, title, 0.9 * areaWidth, height, false));

    // L is the left margin in twips from the printable edge, so the title is centred in the area
    // between the margins.
    s.setCurrentX(L + (areaWidth - s.textWidth(title)) / 2.0);
    // The title drops 2% of the surface height below the top margin.
    s.setCurrentY(T + 0.02 * s.height());
    if (!title.isEmpty()) {
        s.print(title);
        // The 1.5-line advance happens only when a title is printed. An empty title returns the
        // position just below the top margin, with no title block.
        s.setCurrentY(s.currentY() + 1.5 * s.textHeight(title));
    }
    const double bottom = s.currentY();
    // Bold and underline are turned off only if they were off before; the fitted font size is left
    // in place.
    if (!wasBold)
        s.setFontBold(false);
    if (!wasUnderline)
        s.setFontUnderline(false);
    return bottom;
}

int PrintWrappedLines(DrawingSurface& s, const QString& text, double x, double y, double width,
    bool centred, bool doPrint)
{
    const auto place = [&](const QString& line) {
        s.setCurrentX(centred ? x + (width - s.textWidth(line)) / 2.0 : x);
        s.print(StringUtils::Trim(line));
    };
    int count = 0;
    QString rest = text;
    // Counting leaves CurrentY alone. Each print advances it, which stacks the lines.
    if (doPrint)
        s.setCurrentY(y);
    // A do-while makes an empty text count as one line.
    do {
        QString line;
        const qsizetype breakAt = rest.indexOf(QLatin1String("\r\n"));
        if (breakAt >= 0) {
            line = rest.left(breakAt);
            // Text after a CR LF is trimmed, so blank lines at the start of the remainder are
            // dropped.
            rest = StringUtils::Trim(rest.mid(breakAt + 2));
        } else {
            line = StringUtils::Trim(rest);
            rest.clear();
        }
        if (s.textWidth(line) <= width) {
            if (doPrint)
                place(line);
            ++count;
        } else {
            while (!StringUtils::Trim(line).isEmpty()) {
                QString pending;
                while (s.textWidth(line) > width) {
                    // The last blank and the word after it move to the front of pending, and the
                    // line is tried again. pending is trimmed when it becomes the next line.
                    const qsizetype blank = line.lastIndexOf(QLatin1Char(' '));
                    if (blank >= 0) {
                        pending = line.mid(blank) + pending;
                        line.truncate(blank);
                        continue;
                    }
                    // The longest beginning narrower than width; at least one
                    // character, so that every line makes progress.
                    qsizetype n = 0;
                    // With no blank left, the longest strict prefix narrower than width is taken.
                    // For example, if "abcde" is the longest that fits in "abcdefgh", then "abcde"
                    // prints and "fgh" goes to pending.
                    for (qsizetype k = line.size() - 1; k >= 1; --k) {
                        if (s.textWidth(line.left(k)) < width) {
                            n = k;
                            break;
                        }
                    }
                    // Even one character wider than width is printed alone, so a width of 0 or
                    // less still ends.
                    if (n == 0)
                        n = 1;
                    pending = line.mid(n) + pending;
                    line.truncate(n);
                    // After a forced split the line is final, so the width test is not repeated.
                    break;
                }
                if (doPrint)
                    place(line);
                ++count;
                // The pieces peeled off become the next line and are broken the same way.
                line = StringUtils::Trim(pending);
            }
        }
    } while (!StringUtils::Trim(rest).isEmpty());
    return count;
}

} // namespace PageText
