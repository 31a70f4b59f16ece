// What the files of the windowed back end share: the window and its
// presentation on one side, events and devices on the other.
#pragma once
#include <SDL.h>
#include <cstdint>

struct FrameRect {
    int32_t x, y, width, height;
};
// The largest rectangle of the frame's shape centred in the output: bars
// above and below (letterbox) or at the sides (pillarbox) fill the rest.
FrameRect fitframe(int32_t framewidth, int32_t frameheight, int32_t outputwidth, int32_t outputheight);
// The whole-number enlargement a frame gets before the final smooth step to
// the rectangle, so pixels stay sharp; 1 when the rectangle is an exact
// multiple (or smaller), which is then drawn by nearest neighbour alone.
int32_t sharpfactor(int32_t framewidth, int32_t frameheight, const FrameRect &rect);

// Window and presentation (sdlvideo.cpp).
int sdlopenmode(int32_t width, int32_t height, int32_t fullscreen);
void sdlpresent(const uint8_t *frame, int32_t width, int32_t height, int32_t pitch, const uint8_t *palette);
void sdlsettitle(const char *title);
void sdlclosewindow();
int sdllistmodes(int32_t (*sizes)[2], int limit, int32_t *desktopwidth, int32_t *desktopheight);
void sdltogglefullscreen();
bool sdlfullscreenshown();
SDL_Window *sdlwindow();
SDL_Renderer *sdlrenderer();
