// The scans of board preparation: effects and water by sector, panning
// walls and mirrors by wall, and the creatures by sprite, each in index
// order so that every machine builds the same tables.
#include "board.h"
#include "effects.h"
#include "fixed.h"
#include "tiles.h"
#include "world.h"

// Derives the mirror, water and effect tables from a loaded board and puts its monsters and
// creatures on their status lists. Entry n of mirrorwalls and mirrorsectors belong together and
// share the picture MIRRORTILE + n. The mirror and water counts restart at zero with each scan,
// and sectors or walls beyond a table's limit are not entered.
int16_t mirrorwalls[MIRRORLIMIT], mirrorsectors[MIRRORLIMIT], mirrorcount;
int16_t watersectors[WATERLIMIT], watercount;

namespace {

constexpr int16_t MONSTERTILE = 110, DORMANTTILE = 114, CREATURETILE = 115;
constexpr int16_t PANNINGWALLKIND = 1, SPINNINGSPRITEKIND = 3;
constexpr int16_t MIRRORWALLFLAG = 0x20;
constexpr int16_t BLOCKSANDHIT = 1 | 256;
constexpr int16_t MONSTERMIDDLE = 0x80;  // z is the middle of the sprite, not its bottom

void emptytile(int tile) { tilewidth[tile] = tileheight[tile] = 0; }

bool validsector(int s) { return s >= 0 && s < sectorcount; }

// The walls of a sector that lie inside the wall array.
template <class Visit> void forsectorwalls(int s, Visit visit) {
    int first = sectors[s].firstwall, count = sectors[s].nwalls;
    for (int w = first; w < first + count; w++) {
        // Wall numbers only rise, but a negative first number also ends the visit at once.
        if (w < 0 || w >= wallcount) return;
        visit(walls[w]);
    }
}

void addmirror(int w) {
    Wall &wall = walls[w];
    int s = wall.othersector;
    // This is the bit set below when a sector gets its mirror, so its ceiling already carries the
    // shared picture.
    if (sectors[s].floorflags & 1) {
        // A second mirror wall into the same sector shows the same reflection.
        wall.masktile = sectors[s].ceiltile;
        return;
    }
    if (mirrorcount >= MIRRORLIMIT) return;
    int16_t tile = int16_t(MIRRORTILE + mirrorcount);
    wall.masktile = sectors[s].ceiltile = sectors[s].floortile = tile;
    sectors[s].floorflags = int16_t(sectors[s].floorflags | 1);
    mirrorwalls[mirrorcount] = int16_t(w);
    mirrorsectors[mirrorcount] = int16_t(s);
    mirrorcount++;
}

void preparemonster(int i) {
    Sprite &sp = sprites[i];
    // The flag records that z has been lifted to the middle, so a monster already marked is not
    // lifted twice.
    if (!(sp.flags & MONSTERMIDDLE)) {
        sp.worldz = int32_t(uint32_t(sp.worldz) - uint32_t(tileheight[MONSTERTILE] * sp.stretchy * 2));
        sp.flags = int16_t(sp.flags | MONSTERMIDDLE);
    }
    // The wanted heading starts equal to the current one, which makes the first monsterturn pick a
    // new one.
    sp.gameword = sp.heading;
    sp.cliprad = uint8_t(fixmul7(sp.stretchx, tilewidth[MONSTERTILE]));
    if (sp.status != 1) setspritestatus(i, 2);
    sp.tagkind = int16_t(fixmul5(sp.stretchx, sp.stretchy));
    sp.flags = int16_t(sp.flags | BLOCKSANDHIT);
}

void preparecreature(int i, int list) {
    sprites[i].flags = int16_t(sprites[i].flags | BLOCKSANDHIT);
    // 96 is 64 + 32, the bits SPLITSUNSEEN and SPLITS of the creature step; the low bits are zero,
    // giving the slowest walk.
    sprites[i].tagkind = 96;
    setspritestatus(i, list);
}

}  // namespace

void scanboardsectors() {
    watercount = 0;
    emptytile(MIRRORMASKTILE);
    emptytile(WATERTILE);
    for (int s = 0; s < sectorcount; s++) {
        addsectoreffect(s);
        if (sectors[s].floortile == WATERTILE && watercount < WATERLIMIT) watersectors[watercount++] = int16_t(s);
    }
}

void scanboardwalls() {
    mirrorcount = 0;
    for (int n = 0; n < MIRRORLIMIT; n++) emptytile(MIRRORTILE + n);
    for (int w = 0; w < wallcount; w++) {
        const Wall &wall = walls[w];
        if (wall.tagkind == PANNINGWALLKIND) addpanningwall(w);
        // addmirror indexes the sector behind the wall unchecked, so the number must be proved
        // valid here.
        if (validsector(wall.othersector) && wall.masktile == MIRRORMASKTILE && (wall.flags & MIRRORWALLFLAG))
            addmirror(w);
    }
    // This waits until all walls are scanned: the mask picture written here could otherwise make a
    // later flagged wall look like a mirror.
    for (int n = 0; n < mirrorcount; n++)
        forsectorwalls(mirrorsectors[n], [](Wall &wall) { wall.tile = wall.masktile = MIRRORMASKTILE; });
}

void prepareboardsprites() {
    for (int i = 0; i < SPRITELIMIT; i++) {
        // Must read tagkind before the cases below, which overwrite it for monsters and creatures.
        if (sprites[i].tagkind == SPINNINGSPRITEKIND) addspinningsprite(i);
        if (sprites[i].status < 0 || sprites[i].status >= STATUSLIMIT) continue;
        // The loop runs by sprite number, so moving a sprite to another list cannot disturb it.
        switch (sprites[i].tile) {
        case MONSTERTILE: preparemonster(i); break;
        case DORMANTTILE: preparecreature(i, 0); break;
        case CREATURETILE: preparecreature(i, 10); break;
        default: break;
        }
    }
}
