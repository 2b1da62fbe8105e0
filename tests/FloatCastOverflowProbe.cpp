// FloatCastOverflowProbe: converts a double far beyond the range of int to int,
// undefined behaviour that the sanitizer build must stop with a report. Run by
// tst_SanitizerBuild; built only with the sanitizers.
#include <cstdio>

int main(int argc, char**)
{
    // From the argument count, so that no compiler can fold the conversion away.
    volatile double huge = 1e10 * argc;
    const int converted = int(huge);
    std::printf("%d\n", converted);
    return 0;
}
