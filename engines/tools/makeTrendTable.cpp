// makeTrendTable: writes trendMK.inf (see TrendTable.h) to the path given, or to standard
// output. The checked-in engines/data/trendMK.inf is this program's output.
#include "engines/tools/TrendTable.h"

#include <cstdio>

int main(int argc, char** argv)
{
    const std::string text = TrendTable::fileText();
    std::FILE* out = argc > 1 ? std::fopen(argv[1], "wb") : stdout;
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    if (out != stdout && std::fclose(out) != 0)
        return 1;
    return written ? 0 : 1;
}
