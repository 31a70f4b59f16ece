// The player table, the per-tick player step, respawning and the local
// prediction. Everything in the table is simulated state: it is hashed,
// saved with the game and changed only inside ticks.
#pragma once
#include <cstdint>
#include "game.h"

// ---- The player table, one entry per player number ----

extern int32_t plrx[MAXPLAYERS], plry[MAXPLAYERS], plrz[MAXPLAYERS];
extern int16_t plrangle[MAXPLAYERS], plrsector[MAXPLAYERS], plrprevsector[MAXPLAYERS];
extern int32_t plrpitch[MAXPLAYERS], plrzspeed[MAXPLAYERS], plrhealth[MAXPLAYERS];
extern int16_t plrdeaths[MAXPLAYERS];
extern int16_t plrbombs[MAXPLAYERS], plrmissiles[MAXPLAYERS], plrgrabbers[MAXPLAYERS];
extern int32_t plrflyuntil[MAXPLAYERS], plrlastshot[MAXPLAYERS];
extern uint16_t plrprevbuttons[MAXPLAYERS];
extern uint8_t plrmapmode[MAXPLAYERS];
extern int32_t plrmapzoom[MAXPLAYERS];
extern uint8_t plrmoved[MAXPLAYERS];
extern int16_t plrsprite[MAXPLAYERS];
extern int16_t plrslimetimer[MAXPLAYERS], plrfountainwall[MAXPLAYERS], plrdrinktimer[MAXPLAYERS];
// Values at the start of the tick, for the frame blend.
extern int32_t plroldx[MAXPLAYERS], plroldy[MAXPLAYERS], plroldz[MAXPLAYERS];
extern int32_t plroldpitch[MAXPLAYERS], plroldmapzoom[MAXPLAYERS];
extern int16_t plroldangle[MAXPLAYERS];

constexpr int32_t PITCHLEVEL = 100, PITCHMAX = 200;
constexpr int32_t MAPMODE3D = 3;
constexpr int32_t EYEABOVESPRITE = 8192;  // the player's sprite stands this far below the eye
constexpr int16_t PLAYERTILE = 120;

// The most recent nearest-tagged query, shared by all players.
struct NearTarget {
    int16_t sector, wall, sprite;
    int32_t distance;
};
extern NearTarget neartarget;

// Registers the table with the state hash and the state log (idempotent).
void registerplayerstate();
// The player's sprite, or -1 when it has none or the number is damaged.
int playersprite(int player);
// Sets every start value of one player from player 0's position.
void resetplayer(int player);

// ---- Movement in the tick ----

// The movement distances of the players: walls 128, ceiling and floor 1024.
constexpr int32_t PLAYERWALLDIST = 128, PLAYERCEILDIST = 1024, PLAYERFLOORDIST = 1024;
constexpr uint32_t PLAYERCLIPMASK = 65537;

// Chooses a random sector where a player may reappear; the outputs stay as
// they were when no attempt finds one.
void pickrespawnspot(int32_t *x, int32_t *y, int16_t *sector);
constexpr int RESPAWNATTEMPTS = 257;
// Sector draws over all attempts before it gives up, so that a board whose
// only suitable sectors are rare (or unusable) cannot hang the tick.
constexpr int RESPAWNDRAWS = 65536;

// ---- Local prediction (this machine's player, on a slave) ----

extern int32_t predx, predy, predz, predpitch, predzspeed;
extern int16_t predangle, predsector;
extern int32_t predoldx, predoldy, predoldz, predoldpitch;
extern int16_t predoldangle;
extern int32_t predictplace;
struct PredictedPlace {
    int32_t x, y, z, angle, pitch;
};
extern PredictedPlace predhistory[INPUTQUEUESIZE];
// Copies myplayer's values into the prediction (board start).
void resetprediction();
