// Actors: every sprite that is not a player, run once per tick by its
// status list; the movement they share; the sprites' positions at the
// last save, for the frame blend. Teleporting is with the sector effects.
#pragma once
#include <cstdint>
#include "world.h"

struct SpritePosition {
    int32_t x, y, z;
};
extern SpritePosition spriteoldpos[SPRITELIMIT];

// Status lists: what a sprite does is the list it is on.
constexpr int16_t LISTSTILL = 0, LISTCHASE = 1, LISTWAIT = 2, LISTSMOKE = 3, LISTSPLASH = 4, LISTFIREBALL = 5;
constexpr int16_t LISTPROJECTILE = 6, LISTSPARK = 7, LISTPLAYER = 8, LISTDEBRIS = 9, LISTCREATURE = 10;
constexpr int16_t LISTWAITING = 11, LISTGONE = 12;

// Kinds of object by tile.
constexpr int16_t TILEHEALTH5 = 76, TILEHEALTH25 = 77, TILECORPSE = 78, TILEHEALTH15 = 79, TILEDEBRIS = 83;
constexpr int16_t TILESHOT = 98, TILEBOMB = 100, TILEBOMBS = 101, TILEFIRE = 105, TILESPLASH = 106;
constexpr int16_t TILEMONSTER = 110, TILEDORMANT = 114, TILECREATURE = 115, TILEFLIGHT = 148;
constexpr int16_t TILEREFLECTOR = 162, TILEGRABBER = 167, TILEGRABBERS = 168, TILEMISSILE = 169, TILEMISSILES = 171;
constexpr int16_t PRIZEKIND = 5, TELEPORTKIND = 10;

// Sprite flag bits the game reads and writes.
constexpr int16_t FLAGBLOCKS = 1, FLAGMIDDLE = 128;
constexpr int16_t FLAGHIDDEN = int16_t(0x8000);
constexpr int16_t KEEPWHENDEAD = int16_t(0xFF7C);  // a corpse keeps these flags

// The sprite number of a player's shot's parent is player + 4096.
constexpr int16_t PLAYERPARENT = 4096;

// Hit codes of moveactor; HITNOSECTOR when the move left every sector.
constexpr int32_t HITNOSECTOR = -1;
inline bool hitissprite(int32_t h) { return h > 0 && (h & 0xC000) == 0xC000; }
inline bool hitiswall(int32_t h) { return h > 0 && (h & 0xC000) == 0x8000; }
inline bool hitissector(int32_t h) { return h > 0 && (h & 0xC000) == 0x4000; }

// The results of the game's most recent floor/ceiling range query.
extern int32_t rangeceilz, rangeceilhit, rangefloorz, rangefloorhit;

// A sprite the game has just made: its old position is its position and
// it shows on the overhead map exactly when its sector has been seen.
void applyspawnrule(int sprite);
// Takes a sprite into fields.sector and fields.status with every field
// from fields. -1, and nothing made, when the sector is not on the board
// or no sprite is free.
int spawnsprite(const Sprite &fields);

// Moves the sprite horizontally with clipping (steps of a world distance
// x 16384), then vertically by zchange when that stays between its floor
// and ceiling. 0, HITSECTOR + sector (z refused), HITWALL + wall,
// HITSPRITE + sprite (stopped), or HITNOSECTOR.
int32_t moveactor(int sprite, int32_t stepx, int32_t stepy, int32_t zchange, int32_t ceildist, int32_t floordist,
                  uint32_t mask);

// Whether the sprite sees the player from the top half of its picture.
bool seesplayer(int sprite, int player);
// The player of the chain nearest by |dx| + |dy|, the earlier on ties.
int nearestplayer(int sprite);
// A creature flies apart into debris; detonations burst without a sound.
void burst(int sprite, bool withsound);
// A monster becomes a corpse on the floor under it.
void makecorpse(int sprite);

// Registers the range results with the state hash (idempotent).
void registeractorstate();
