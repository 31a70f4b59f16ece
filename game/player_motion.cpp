// The movement steps of a player: walk, settle against walls, turn, look,
// the goal height, jump and crouch, and the vertical motion towards it.
#include "fixed.h"
#include "geometry.h"
#include "player.h"
#include "playermotion.h"
#include "tables.h"
#include "world.h"

namespace {

// Moves whatever variables a PlayerBody points to, so the steps hold no state of their own. z
// grows downwards, which is why heights above the floor are subtracted. settlebody has to run
// first, as it measures the floor and ceiling the later steps use. goalheight then gives the eye's
// goal, standbody shifts that goal or, in flight, the vertical speed, and fallbody moves z.
constexpr int32_t EYEHEIGHT = 8192;      // above the floor when standing
constexpr int32_t SLIMEEYEHEIGHT = 2048; // sunk into a slime floor
constexpr int32_t HEADROOM = 4096;       // less than this and the player crouches
constexpr int32_t JUMP = 4096, RUNJUMP = 6144, CROUCH = 3072;
constexpr int32_t FLYTHRUST = 192, GRAVITY = 48;
constexpr int32_t SURFACEGAP = 1024;     // the eye keeps this far from floor and ceiling
constexpr int32_t SLIMECURRENT = -49152;
constexpr int16_t SLIMEKIND = 4;

int32_t sine(int32_t a) { return sinetable[a & 2047]; }

// (v * m * sine) >> 3 of each component; at most 128 * 6 * 16384, so the
// products fit.
int32_t component(int32_t v, int32_t m, int32_t s) { return (v * m * s) >> 3; }

bool validsector(int s) { return s >= 0 && s < sectorcount; }

}  // namespace

bool walkbody(const PlayerBody &b, const PlayerInput &in, bool flying) {
    if (in.forward == 0 && in.strafe == 0) return false;
    int32_t m = (in.buttons & BUTTONRUN) ? 6 : 3;
    int32_t a = *b.angle;
    // Angles have 2048 steps to the turn, so adding 512 gives the cosine and 1536 its negative;
    // strafe thus runs at right angles to forward.
    int32_t dx = component(in.forward, m, sine(a + 512)) + component(in.strafe, m, sine(a));
    int32_t dy = component(in.forward, m, sine(a)) + component(in.strafe, m, sine(a + 1536));
    if (flying) dx *= 2, dy *= 2;
    movewithclipping(b.x, b.y, *b.z, b.sector, dx, dy, PLAYERWALLDIST, PLAYERCEILDIST, PLAYERFLOORDIST,
                     PLAYERCLIPMASK);
    // True means that walking was asked for, even if a wall stopped it.
    return true;
}

bool settlebody(const PlayerBody &b, int sprite, Surroundings *around) {
    // Bit 1 of the player's own sprite is off during both calls below and set afterwards, whatever
    // it was before. A caller that must keep the old flags passes -1.
    if (sprite >= 0) sprites[sprite].flags = int16_t(sprites[sprite].flags & ~1);
    bool clear = pushclear(b.x, b.y, *b.z, b.sector, PLAYERWALLDIST, PLAYERCEILDIST, PLAYERFLOORDIST,
                           PLAYERCLIPMASK) == 0;
    floorceilingrange(*b.x, *b.y, *b.z, *b.sector, &around->ceil, &around->ceilhit, &around->floor,
                      &around->floorhit, PLAYERWALLDIST, PLAYERCLIPMASK);
    if (sprite >= 0) sprites[sprite].flags = int16_t(sprites[sprite].flags | 1);
    return clear;
}

void turnbody(const PlayerBody &b, const PlayerInput &in) {
    if (in.turn == 0) return;
    // A turn of 100 adds 300 >> 4 = 18 angle steps, or 25 when running.
    int32_t rate = (in.buttons & BUTTONRUN) ? 4 : 3;
    *b.angle = int16_t((*b.angle + ((in.turn * rate) >> 4)) & 2047);
}

void lookbody(const PlayerBody &b, const PlayerInput &in) {
    if ((in.buttons & BUTTONLOOKDOWN) && *b.pitch > 0) *b.pitch -= 4;
    if ((in.buttons & BUTTONLOOKUP) && *b.pitch < PITCHMAX) *b.pitch += 4;
}

int32_t goalheight(const PlayerBody &b, const Surroundings &around, bool *inslime) {
    int32_t goal = addwrap(around.floor, -EYEHEIGHT);
    *inslime = false;
    // A player standing on a sprite in a slime pool is out of the slime.
    if (validsector(*b.sector) && sectors[*b.sector].tagkind == SLIMEKIND &&
        (around.floorhit & HITKINDMASK) != HITSPRITE) {
        goal = addwrap(around.floor, -SLIMEEYEHEIGHT);
        // The current pulls only a player whose eye is at most 2560 above the floor, so one
        // passing higher over the pool is not carried.
        if (int64_t(*b.z) >= int64_t(goal) - 512) {
            movewithclipping(b.x, b.y, *b.z, b.sector, SLIMECURRENT, SLIMECURRENT, PLAYERWALLDIST,
                             PLAYERCEILDIST, PLAYERFLOORDIST, PLAYERCLIPMASK);
            *inslime = true;
        }
    }
    // With floor 0 and ceiling -10000 the standing goal -8192 is above the limit -5904, so the eye
    // goes to the middle, -5000.
    if (int64_t(goal) < int64_t(around.ceil) + HEADROOM)
        goal = int32_t((int64_t(around.floor) + int64_t(around.ceil)) >> 1);
    return goal;
}

void standbody(const PlayerBody &b, const PlayerInput &in, const Surroundings &around, bool flying,
               int32_t *goal) {
    bool run = in.buttons & BUTTONRUN;
    // On foot a jump needs the eye at standing height or lower. The first step from there gets a
    // speed of (-4096 * 3) >> 5 = -384; after that the goal is the normal one again and gravity
    // slows the rise.
    if (in.buttons & BUTTONSTANDHIGH) {
        if (flying) {
            *b.zspeed = addwrap(*b.zspeed, run ? -2 * FLYTHRUST : -FLYTHRUST);
        } else if (int64_t(*b.z) >= int64_t(around.floor) - EYEHEIGHT) {
            *goal = addwrap(*goal, run ? -(JUMP + RUNJUMP) : -JUMP);
        }
    }
    if (in.buttons & BUTTONSTANDLOW) {
        if (flying)
            *b.zspeed = addwrap(*b.zspeed, run ? 2 * FLYTHRUST : FLYTHRUST);
        else
            *goal = addwrap(*goal, run ? 2 * CROUCH : CROUCH);
    }
}

void fallbody(const PlayerBody &b, const Surroundings &around, bool flying, int32_t goal) {
    int32_t &v = *b.zspeed;
    if (!flying) {
        if (*b.z < goal)
            v = addwrap(v, GRAVITY);
        else
            v = int32_t(uint32_t(((int64_t(goal) - int64_t(*b.z)) * 3) >> 5));
    } else {
        // Drag takes a quarter of the speed, then one unit more: 3 >> 2 is 0, so without the
        // second line a speed of 3 would never die out.
        v = addwrap(v, -(v >> 2));
        v = addwrap(v, -signof(v));
    }
    *b.z = addwrap(*b.z, v);
    if (int64_t(*b.z) > int64_t(around.floor) - SURFACEGAP) {
        *b.z = int32_t(int64_t(around.floor) - SURFACEGAP > INT32_MIN ? around.floor - SURFACEGAP : INT32_MIN);
        v = 0;
    }
    // Tested after the floor, so where the two limits cross in a very low space the ceiling's
    // limit holds.
    if (int64_t(*b.z) < int64_t(around.ceil) + SURFACEGAP) {
        *b.z = int32_t(int64_t(around.ceil) + SURFACEGAP < INT32_MAX ? around.ceil + SURFACEGAP : INT32_MAX);
        v = 0;
    }
}
