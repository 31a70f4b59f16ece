// The transport ages its messages by the engine clock. Until the platform's
// timer is linked in, this weak definition stands in; the timer's own
// definition replaces it.
#include <cstdint>

__attribute__((weak)) int32_t engineclock = 0;
