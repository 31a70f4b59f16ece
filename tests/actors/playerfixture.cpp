// The player tests' small boards, shared rather than copied.
#include "../player/fixture.cpp"
