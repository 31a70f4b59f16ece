// One tick of one player: movement, death and respawn, drinking, using
// doors and switches, and firing. Runs on every machine with the same
// inputs, so it reads nothing local and draws randomness only from the
// engine's generator, in a fixed order.
#include "actors.h"
#include "controls.h"
#include "counters.h"
#include "doors.h"
#include "geometry.h"
#include "player.h"
#include "playermotion.h"
#include "sound.h"
#include "weapons.h"
#include "world.h"


// Death countdown and respawn, with the sparks.
void respawnplayer(int p);
void dyingstep(int p, const Surroundings &around);

namespace {

// Both timers lose 3 per call and are refilled by adding 120, so from 0 the first call gives 117
// and the next refill comes 40 calls later.
constexpr int16_t SLIMETIMER = 120, DRINKTIMER = 120;
constexpr int32_t SQUEEZEGAP = 2048;
constexpr int32_t USERANGE = 1024;
constexpr int16_t FOUNTAINKIND = 7, SWITCHWALLKIND = 2, SWITCHSPRITEKIND = 4, WAKEKIND = 1;
constexpr int16_t FOUNTAINFULL = 90, FOUNTAINDRINKING = 91;
constexpr int16_t DORMANTTILE = 114, CREATURETILE = 115;
constexpr int32_t MAPZOOMMIN = 48, MAPZOOMMAX = 4096;

// Each call takes one number from the shared generator, so adding, dropping or reordering a sound
// shifts all later draws. The result is 4032 to 4159.
int32_t soundpitch() { return (nextrandom() & 127) + 4032; }
bool validsector(int s) { return s >= 0 && s < sectorcount; }
bool validwall(int w) { return w >= 0 && w < wallcount; }
bool validsprite(int s) { return s >= 0 && s < SPRITELIMIT && sprites[s].status < STATUSLIMIT; }
// True only in the tick where the button goes down; it relies on plrprevbuttons still holding the
// previous tick's buttons.
bool pressed(int p, uint16_t bit) { return (tickinput[p].buttons & bit) && !(plrprevbuttons[p] & bit); }

// Comparisons against the game clock are made in 64 bits: a timer set
// near the end of the 32-bit range must not wrap past it.
bool flying(int p) { return int64_t(plrflyuntil[p]) > int64_t(gameclock); }

// The body holds pointers into the player arrays, so the movement functions given it can write the
// player's state directly.
PlayerBody bodyof(int p) {
    return {&plrx[p], &plry[p], &plrz[p], &plrangle[p], &plrsector[p], &plrpitch[p], &plrzspeed[p]};
}

// Switch pictures flip between their two states.
int16_t switchedtile(int16_t tile, bool *oneshot) {
    // Each pair works both ways: 66 gives 69 and 69 gives 66. A picture in no pair comes back
    // unchanged.
    static const int16_t pairs[][2] = {{15, 78}, {66, 69}, {147, 146}};
    *oneshot = tile == 15 || tile == 78;
    for (const auto &pair : pairs) {
        if (tile == pair[0]) return pair[1];
        if (tile == pair[1]) return pair[0];
    }
    return tile;
}

void slimesound(int p) {
    // A negative timer keeps the sound off. A running one never stays negative, because it is
    // refilled in the same call that takes it below 0.
    if (plrslimetimer[p] < 0) return;
    plrslimetimer[p] = int16_t(plrslimetimer[p] - 3);
    if (plrslimetimer[p] < 0) {
        plrslimetimer[p] = int16_t(plrslimetimer[p] + SLIMETIMER);
        playsound("slime.wav", soundpitch(), 256);
    }
}

void zoommap(int p, uint16_t buttons) {
    if (plrmapmode[p] == MAPMODE3D) return;
    int32_t &zoom = plrmapzoom[p];
    // The limit is tested before the step of one sixteenth, so the result can pass it slightly: 49
    // becomes 46, and then zooming out stops.
    if ((buttons & BUTTONZOOMOUT) && zoom > MAPZOOMMIN) zoom -= zoom >> 4;
    // A zoom from a saved game may be anything below the limit: the sum wraps.
    if ((buttons & BUTTONZOOMIN) && zoom < MAPZOOMMAX) zoom = addwrap(zoom, zoom >> 4);
}

void squeezecheck(int p, const Surroundings &around) {
    if (plrhealth[p] < 0) return;
    // Heights grow downward: with the ceiling at 0 the floor must be at 2048 or more. A player
    // outside every sector fails the first test and is hurt as well.
    if (validsector(plrsector[p]) && int64_t(around.ceil) + SQUEEZEGAP <= int64_t(around.floor)) return;
    playsound("ouch.wav", soundpitch(), 64);
    addhealth(p, -3);
}

void releasefountain(int p) {
    if (plrfountainwall[p] < 0 || plrhealth[p] < 0) return;
    int w = neartarget.wall;
    // Drinking goes on while the use button is held and the target wall is a fountain. No search
    // is made here; neartarget is what the latest one left.
    if (validwall(w) && walls[w].tagkind == FOUNTAINKIND && (tickinput[p].buttons & BUTTONUSE)) return;
    int f = plrfountainwall[p];
    if (validwall(f)) {
        // The pictures are tested in the same order as in drink(), masktile first, so the one
        // changed there is the one put back.
        if (walls[f].masktile == FOUNTAINDRINKING)
            walls[f].masktile = FOUNTAINFULL;
        else if (walls[f].tile == FOUNTAINDRINKING)
            walls[f].tile = FOUNTAINFULL;
    }
    plrfountainwall[p] = -1;
}

void drink(int p, int w) {
    if (validwall(w) && walls[w].tagkind == FOUNTAINKIND) {
        // Only a full fountain can be started on. One already showing the drinking picture gives
        // no pointer, so a second player cannot claim it.
        int16_t *picture = walls[w].masktile == FOUNTAINFULL ? &walls[w].masktile
                         : walls[w].tile == FOUNTAINFULL     ? &walls[w].tile
                                                             : nullptr;
        if (picture) {
            playsound("water.wav", soundpitch(), 256);
            *picture = FOUNTAINDRINKING;
            plrfountainwall[p] = int16_t(w);
        }
    }
    // From here on the wall just looked at no longer matters: a player who holds a fountain gains
    // 2 health each time the timer runs out.
    if (plrfountainwall[p] < 0) return;
    plrdrinktimer[p] = int16_t(plrdrinktimer[p] - 3);
    if (plrdrinktimer[p] < 0) {
        plrdrinktimer[p] = int16_t(plrdrinktimer[p] + DRINKTIMER);
        playsound("water.wav", soundpitch(), 256);
        addhealth(p, 2);
    }
}

void operateswitch(int16_t *tile, int16_t *tagkind, int16_t *taglink) {
    bool oneshot = false;
    int16_t next = switchedtile(*tile, &oneshot);
    // The link must be used before a one-shot switch clears it below. With both tags at 0 that
    // switch no longer matches the kinds tested in use().
    triggerchannel(*taglink);
    *tile = next;
    if (oneshot) *tagkind = *taglink = 0;
    playsound("switch.wav", (nextrandom() & 255) + 3968, 256);
}

void use(int p) {
    NearTarget &t = neartarget;
    findnearesttagged(plrx[p], plry[p], plrz[p], plrsector[p], plrangle[p], &t.sector, &t.wall, &t.sprite,
                      &t.distance, USERANGE, 3);
    int own = plrsector[p];
    // When the search names no sector, the player's own tagged sector is taken, so a door or lift
    // can be worked from inside it.
    if (t.sector < 0 && validsector(own) && (sectors[own].tagkind || sectors[own].taglink)) t.sector = int16_t(own);
    drink(p, t.wall);
    // Drinking above has to run on every tick the button is held; doors, switches and creatures
    // below react only to a fresh press.
    if (plrprevbuttons[p] & BUTTONUSE) return;

    if (validsector(t.sector) && sectors[t.sector].taglink == 0) usesector(t.sector);
    if (validwall(t.wall) && walls[t.wall].tagkind == SWITCHWALLKIND) {
        Wall &w = walls[t.wall];
        operateswitch(&w.tile, &w.tagkind, &w.taglink);
    }
    if (validsprite(t.sprite)) {
        Sprite &s = sprites[t.sprite];
        if (s.tagkind == WAKEKIND && s.tile == DORMANTTILE) {
            s.tile = CREATURETILE;
            s.flags = int16_t(s.flags | 2);
            s.stretchx = s.stretchy = 38;
            setspritestatus(t.sprite, 10);
        } else if (s.tagkind == SWITCHSPRITEKIND) {
            operateswitch(&s.tile, &s.tagkind, &s.taglink);
        }
    }
}

void fire(int p) {
    int weapon = inputweapon(tickinput[p]);
    // Only this machine's weapon selection moves off an empty weapon. The weapon for this tick was
    // already read from the shared input, so the shot is the same everywhere.
    if (p == myplayer) {
        if (weapon == 2 && plrbombs[p] <= 0) weaponsel = 0;
        if (weapon == 3 && plrmissiles[p] <= 0) weaponsel = 1;
        if (weapon == 4 && plrgrabbers[p] <= 0) weaponsel = 1;
    }
    // A dying player fires less and less: at health -64, 65 of the 128 possible draws refuse the
    // shot, and from -127 down all do. The living make no draw.
    if (plrhealth[p] < 0 && (nextrandom() & 127) <= -int64_t(plrhealth[p])) return;
    bool edge = pressed(p, BUTTONFIRE);
    bool shoot = false;
    switch (weapon) {
    case 0:
        // Weapon 0 repeats while the button is held, once more than 8 clock units have passed
        // since the last shot. The other weapons need a fresh press.
        shoot = int64_t(gameclock) > int64_t(plrlastshot[p]) + 8;
        if (shoot) plrlastshot[p] = gameclock;
        break;
    case 1: shoot = edge; break;
    case 2: shoot = edge && plrbombs[p] > 0; break;
    case 3: shoot = edge && plrmissiles[p] > 0; break;
    case 4: shoot = edge && plrgrabbers[p] > 0; break;
    default: break;
    }
    if (!shoot) return;
    fireweapon(p, plrx[p], plry[p], plrz[p], plrangle[p], plrpitch[p], plrsector[p], weapon);
    if (weapon == 2) addbombs(p, -1);
    if (weapon == 3) addmissiles(p, -1);
    if (weapon == 4) addgrabbers(p, -1);
}

}  // namespace

void applyplayerinput(int p) {
    if (p < 0 || p >= MAXPLAYERS) return;
    const PlayerInput in = tickinput[p];
    const PlayerBody body = bodyof(p);
    int sprite = playersprite(p);

    plrmoved[p] = walkbody(body, in, flying(p)) ? 1 : 0;

    Surroundings around{};
    // Being unable to settle costs 1000 health, and the death check below sees the result in this
    // same tick.
    if (!settlebody(body, sprite, &around)) addhealth(p, -1000);
    rangeceilz = around.ceil, rangeceilhit = around.ceilhit;
    rangefloorz = around.floor, rangefloorhit = around.floorhit;
    turnbody(body, in);

    // Health below 0 doubles as the death countdown: from -1 it loses 3 a tick and reaches -160,
    // the respawn, after 53 ticks.
    if (plrhealth[p] < 0) {
        plrhealth[p] = addwrap(plrhealth[p], -3);
        if (plrhealth[p] <= -160)
            respawnplayer(p);
        else
            dyingstep(p, around);
    }
    lookbody(body, in);

    bool inslime = false;
    int32_t goal = goalheight(body, around, &inslime);
    if (inslime) slimesound(p);
    // Only the living stand. The call gets the goal height by pointer and may change it, so it
    // must come before fallbody() uses the goal.
    if (plrhealth[p] >= 0) standbody(body, in, around, flying(p), &goal);
    fallbody(body, around, flying(p), goal);

    zoommap(p, in.buttons);
    sprite = playersprite(p);
    if (sprite >= 0) {
        placesprite(sprite, plrx[p], plry[p], addwrap(plrz[p], EYEABOVESPRITE));
        sprites[sprite].heading = plrangle[p];
    }
    squeezecheck(p, around);
    releasefountain(p);
    if (in.buttons & BUTTONUSE) use(p);
    if (in.buttons & BUTTONFIRE) fire(p);
    if (pressed(p, BUTTON2DMODE)) plrmapmode[p] = uint8_t(plrmapmode[p] >= 3 ? 1 : plrmapmode[p] + 1);
    // This must stay last: stored any earlier, the buttons would equal the current ones and
    // pressed() would find no fresh press.
    plrprevbuttons[p] = in.buttons;
}
