// What the files of the platform layer share among themselves.
#pragma once

bool automationheadless();  // TESSEL_HEADLESS=1 (also the default while it is the only back end)
bool automationfastclock(); // TESSEL_FASTCLOCK=1: 3 clock units per pump pass
// Loads TESSEL_SCRIPT once; later calls do nothing.
void loadautomationscript();
// Forgets the current mode and clears the palette store.
void resetvideostate();
