// GraphFileGenerator: a fixed pseudo-random graph file.
#include "GraphFileGenerator.h"

#include <QFile>

#include <cstdio>

namespace GraphFileGenerator {

// Builds the whole file in one memory buffer and writes it out in chunks. It returns false if the
// file cannot be opened or a chunk is written short. With graphs of zero or less, only the stamp
// line is written.
bool write(const QString& path, int graphs)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray out;
    // The buffer reserves 4,194,304 bytes. The flush test below keeps it from growing past that.
    out.reserve(1 << 22);
    out += "1.0.0AS00\r\n";
    static const char* const months[]
        = {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
    char line[128];
    for (int g = 0; g < graphs; ++g) {
        // Each record's variation comes from this 64-bit product. For g = 1, h = 2654435761: drug
        // = h % 300 = 61, points = 1 + (h >> 9) % 8 = 5, year = 2000 + (h >> 5) % 20 = 2017, and h
        // % 7 = 5 gives status 0.
        const quint64 h = quint64(g) * 2654435761u;
        // Each run of 300 consecutive graphs shares one adverse-event number.
        const int ae = int(g / 300), drug = int(h % 300);
        const int points = 1 + int((h >> 9) % 8);
        const int year = 2000 + int((h >> 5) % 20);
        std::snprintf(line, sizeof line, " %d\r\n", int(h % 7 == 0));
        out += line;
        // The empty string padded with %-44s appends 44 spaces after the number.
        std::snprintf(line, sizeof line, "ADVERSE EVENT %06d%-44s\r\n", ae, "");
        out += line;
        std::snprintf(line, sizeof line, "FOR DRUG DRUG NAME %05d%-13s\r\n", drug, "");
        out += line;
        out += "           3           9\r\n";
        out += "DETECT             1  17   0\r\n";
        // Bit 0 of h picks the first method line, and bit 1 picks the second.
        out += (h & 1) ? "POISSON\r\n" : "             \r\n";
        out += (h & 2) ? "EXCEEDANCE\r\n" : "SIG. TREND\r\n";
        out += " AE Rate/1000\r\n 11\r\n";
        // There are eleven value labels, 50 down to 0 in steps of 5.
        for (int i = 0; i <= 10; ++i) {
            std::snprintf(line, sizeof line, " %8d.  \r\n", 50 - 5 * i);
            out += line;
        }
        out += " 13\r\n";
        for (int i = 0; i < 13; ++i) {
            // There are thirteen tick rows: the twelve month names, then a blank one.
            std::snprintf(line, sizeof line, " %-10s\r\n", i < 12 ? months[i] : "");
            out += line;
        }
        for (int i = 0; i < 13; ++i) {
            std::snprintf(line, sizeof line, " %-10s\r\n",
                i == 0 ? QByteArray::number(year).constData() : "");
            out += line;
        }
        std::snprintf(line, sizeof line, " %d\r\n", points);
        out += line;
        // Layer 0 carries the values, taken from shifted bits of h and scaled into 0 to 0.999,
        // with code 1. Layer 1 is a zero base line with code 5. Each x sits at the middle of its
        // share of the year; with 5 points the first is year + 0.1.
        for (int layer = 0; layer < 2; ++layer)
            for (int p = 0; p < points; ++p) {
                const double x = year + (p + 0.5) / points;
                const double y = layer == 0 ? double((h >> (p % 16)) % 1000) / 1000.0 : 0.0;
                std::snprintf(line, sizeof line, "%15.6f%15.6f  %2d\r\n", x, y, layer == 0 ? 1 : 5);
                out += line;
            }
        out += " 2\r\n";
        std::snprintf(line, sizeof line, "%15.6f%15.6f\r\n%15.6f%15.6f\r\n", double(year), 0.5,
            year + 0.9, 0.5);
        out += line;
        std::snprintf(line, sizeof line, "%15.6f%15.6f\r\n%15.6f%15.6f\r\n", year + 0.1, 1.0,
            year + 0.8, 1.0);
        out += line;
        // A full chunk is written once the buffer passes 4 MiB less 8 KiB. Because a record is far
        // shorter than 8 KiB, appending it never exceeds the reserved size.
        if (out.size() > (1 << 22) - 8192) {
            if (file.write(out) != out.size())
                return false;
            out.clear();
        }
    }
    // Both the last chunk's write and the flush must succeed.
    return file.write(out) == out.size() && file.flush();
}

} // namespace GraphFileGenerator
