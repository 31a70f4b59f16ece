// A board made in memory for timing the masked pass: one wide hall with
// more than a thousand sprites of every kind in front of the camera.
#pragma once
#include "synthetic.h"

BenchStart buildspriteboard();
