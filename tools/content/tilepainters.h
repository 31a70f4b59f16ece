// Every painter a tile source may name.
#pragma once
#include "tileart.h"

// Gives the painters below one common signature, so a change to it is made here and in the
// definitions. A painter returns nothing and draws straight onto the canvas it is handed. Each use
// needs its own semicolon, and the macro is undefined again at the end so that it doesn't leak
// into the files that include this one.
#define PAINTER(name) void name(Canvas &c, const TileParams &p, const TileContext &ctx)
// Walls, floors, ceilings and sky.
PAINTER(paintbricks); PAINTER(paintblocks); PAINTER(paintmetal); PAINTER(paintplanks);
PAINTER(paintchecker); PAINTER(paintground); PAINTER(paintwater); PAINTER(paintlava);
PAINTER(paintrock); PAINTER(painttech); PAINTER(painthazard); PAINTER(paintdoor);
// paintswitch paints over paintmetal and paintfountain over paintblocks, so a change to either
// background shows there too.
PAINTER(paintgrate); PAINTER(paintglass); PAINTER(paintswitch); PAINTER(paintfountain);
PAINTER(painttarget); PAINTER(paintmirror); PAINTER(paintsky); PAINTER(paintarrows);
PAINTER(paintlight); PAINTER(paintrune); PAINTER(paintposter); PAINTER(paintslime);
// Figures, effects and pick-ups.
PAINTER(paintmonster); PAINTER(paintplayer); PAINTER(paintdeadplayer); PAINTER(paintpod);
PAINTER(paintcreature); PAINTER(paintball); PAINTER(paintbomb); PAINTER(paintpuff);
PAINTER(paintsplash); PAINTER(paintgrabber); PAINTER(paintmissile); PAINTER(paintdebris);
PAINTER(paintvial); PAINTER(paintmedkit); PAINTER(paintflask); PAINTER(paintcrate);
PAINTER(paintwings); PAINTER(paintreflector); PAINTER(paintcorpse); PAINTER(paintlamp);
PAINTER(painttree); PAINTER(paintpillar);
// Screen pictures.
PAINTER(paintfont); PAINTER(paintstatusbar); PAINTER(paintborder); PAINTER(paintbanner);
PAINTER(painthourglass); PAINTER(paintweapon); PAINTER(paintsplat);
#undef PAINTER
