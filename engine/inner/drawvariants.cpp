// The start-up choice between the two variants of the span and four-column
// loops. Both draw the same pixels; the choice only follows the processor.
#include "engine.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

int32_t drawvariant = 0;

int32_t processorfamily() {
#if defined(__x86_64__) || defined(__i386__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // __get_cpuid checks that the instruction exists and that the leaf is
    // within the highest function number the processor reports.
    if (__get_cpuid_max(0, nullptr) == 0) return 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return 0;
    return int32_t((eax >> 8) & 15);
#else
    return 0;
#endif
}

void selectdrawvariants() {
    if (processorfamily() >= 6) drawvariant = 1;
}
