// Sector effects: the tables board preparation fills from the board's tags.
#pragma once
#include <cstdint>

constexpr int SLIMESECTORLIMIT = 64, TELEPORTLIMIT = 16, PANNINGSECTORLIMIT = 16, PANNINGWALLLIMIT = 64;
constexpr int SPINNINGLIMIT = 16, DRIFTLIMIT = 16, SWINGDOORLIMIT = 32, ROTATINGLIMIT = 4, TRAINLIMIT = 4;

extern int16_t slimesectors[SLIMESECTORLIMIT], slimesectorcount;
extern int16_t teleportsectors[TELEPORTLIMIT], teleportcount;
extern int16_t panningsectors[PANNINGSECTORLIMIT], panningsectorcount;
extern int16_t panningwalls[PANNINGWALLLIMIT], panningwallcount;
extern int16_t spinningsprites[SPINNINGLIMIT], spinningcount;
// The entries of the larger effects stay with their module; their counts
// are reset with the others.
extern int16_t driftcount, swingdoorcount, rotatingcount, traincount;

// Empties every table.
void cleareffecttables();
// Adds sector s to the table of its tagkind; full tables refuse more.
void addsectoreffect(int sector);
void addpanningwall(int wall);
void addspinningsprite(int sprite);
