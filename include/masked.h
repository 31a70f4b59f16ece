// What stands in the world over the solid view: the gathered sprites
// (face-on, wall-aligned, floor-aligned and voxel models) and the queued
// see-through walls, painted back to front after drawview.
#pragma once
#include <cstdint>

#include "render.h"

// Sprite flag bits the drawing honours.
constexpr int16_t SPRITETRANSLUCENT = 0x0002;
constexpr int16_t SPRITEXFLIP = 0x0004;
constexpr int16_t SPRITEYFLIP = 0x0008;
constexpr int16_t SPRITEKIND = 0x0030;
constexpr int16_t SPRITEFACEON = 0x0000;
constexpr int16_t SPRITEWALL = 0x0010;
constexpr int16_t SPRITEFLOOR = 0x0020;
constexpr int16_t SPRITEVOXEL = 0x0030;
constexpr int16_t SPRITEONESIDED = 0x0040;
constexpr int16_t SPRITECENTRED = 0x0080;
constexpr int16_t SPRITESOURCEBLEND = 0x0200;

// The sorted order of the masked pass: position i holds viewsprites entry
// sortorder[i] at depth sortdepth[i] and view column sortscreenx[i] / 256.
// sortdepth has one more entry for the end marker of the tie groups.
extern int16_t sortorder[MAXVIEWSPRITES];
extern int32_t sortdepth[MAXVIEWSPRITES + 1];
extern int32_t sortscreenx[MAXVIEWSPRITES];
extern int32_t sortcentrez[MAXVIEWSPRITES];
// The screen column of a sprite too close for one: it counts as lying
// inside every masked wall's columns.
constexpr int32_t ANYSCREENX = INT32_MIN;

// Per view column: the first row a masked wall or sprite may cover and one
// past the last, filled afresh for each.
extern int16_t masktop[MAXSCREENCOLUMNS], maskbottom[MAXSCREENCOLUMNS];

// Sorts viewsprites and paints them and the queued masked walls back to
// front; leaves viewspritecount and maskedwallcount at 0.
void drawmaskedpass();
// 1 when the sprite stands on the eye's side of the wall's line (or on it).
int spriteinfront(const Sprite &sprite, int wall);

void drawmaskedwall(int index);
void drawmaskedwallcolumns(int32_t x1, int32_t x2, const int16_t *toprows, const int16_t *bottomrows,
                           const int32_t *depths, const int32_t *ucols);
// Translucent columns between masktop and maskbottom, from colu and coldepth.
void drawblendwallcolumns(int32_t x1, int32_t x2);
void drawblendwallcolumn(int32_t x);
void drawblendwallpair(int32_t x);
// Columns x1 .. x2 of a picture whose columns all lie at one depth (a
// face-on sprite), between masktop and maskbottom from colu: as
// drawmaskedwallcolumns, or drawblendwallcolumns when translucent, with
// that depth in every column.
void drawpicturecolumns(int32_t x1, int32_t x2, int32_t depth, bool translucent);

// Draws sorted position i (any kind).
void drawviewsprite(int i);
// Narrows masktop/maskbottom over x1 .. x2 by the walls nearer than a
// sprite at depth h; false when the sprite is hidden altogether.
bool spriteoccluders(const Sprite &sprite, int32_t h, int32_t x1, int32_t x2, bool usedone);
// Applies occluder record r over columns a .. b of masktop / maskbottom for
// a surface spanning x1 .. x2; false when the record hides all of it.
bool applyoccluder(int r, int32_t a, int32_t b, int32_t x1, int32_t x2);

bool drawfloorsprite(const Sprite &sprite, int32_t tile, int32_t h, int32_t xoff, int32_t yoff);
void drawfloorspritespans(int32_t x1, int32_t x2);
void drawfloorspriterow(int32_t xright, int32_t row);

void drawvoxelsprite(int32_t x, int32_t y, int32_t z, int32_t angle, int32_t xscale, int32_t yscale,
                     int32_t model, int32_t shade, int32_t remap, const int16_t *toprows,
                     const int16_t *bottomrows);
