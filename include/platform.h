// The platform layer as the engine and the game see it.
#pragma once

// Start-up progress of the platform, the transport and the timer.
void startupprint(const char *format, ...) __attribute__((format(printf, 1, 2)));
