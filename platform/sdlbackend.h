// What the files of the windowed back end share: the window and its
// presentation on one side, events and devices on the other.
#pragma once
#include <SDL.h>
#include <cstdint>

struct FrameRect {
    int32_t x, y, width, height;
};
// The classic modes are laid out for a 4:3 screen (the renderer's vertical
// scale grows with height / width), so they are shown in that shape
// whatever their pixel counts: 320x200 with tall pixels, 1280x1024 with
// wide ones. The native modes have square pixels and keep their own shape.
constexpr int32_t SCREENSHAPEWIDE = 4, SCREENSHAPEHIGH = 3;
// The largest rectangle of the given shape centred in the output: bars
// above and below (letterbox) or at the sides (pillarbox) fill the rest.
FrameRect fitframe(int32_t shapewidth, int32_t shapeheight, int32_t outputwidth, int32_t outputheight);
// Where a frame lands in an output of this size: in the frame's shape
// (frameshapewide, frameshapehigh) with bars, or, without the correction,
// over the whole output.
FrameRect presentrect(int32_t framewidth, int32_t frameheight, int32_t outputwidth, int32_t outputheight);
// The whole-number enlargement per axis, up to at least the rectangle's
// size, that a frame gets before the smooth reduction to the rectangle, so
// each edge between two frame pixels blends over one screen pixel at most.
// 1 and 1 when the rectangle is an exact multiple or no larger than the
// frame: it is then drawn by nearest neighbour alone.
struct Enlargement {
    int32_t x, y;
};
Enlargement sharpfactor(int32_t framewidth, int32_t frameheight, const FrameRect &rect);
// The window's client size for a frame: the frame in its shape, enlarged by
// the largest whole factor that fits four fifths of the desktop (at least 1).
struct WindowSize {
    int32_t width, height;
};
WindowSize windowsizefor(int32_t framewidth, int32_t frameheight, int32_t desktopwidth, int32_t desktopheight);

// The frame's indices through 256 colour words into rows outpitch bytes apart.
void convertframe(const uint8_t *frame, int32_t width, int32_t height, int32_t pitch, const uint32_t *colour,
                  uint8_t *pixels, int32_t outpitch);

// Window and presentation (sdlvideo.cpp).
int sdlopenmode(int32_t width, int32_t height, int32_t fullscreen);
void sdlpresent(const uint8_t *frame, int32_t width, int32_t height, int32_t pitch, const uint8_t *palette);
void sdlsettitle(const char *title);
// Makes the renderer wait for the display's refresh or not, as presentvsync says.
void sdlfollowvsync();
void sdlclosewindow();
int sdllistmodes(int32_t (*sizes)[2], int limit, int32_t *desktopwidth, int32_t *desktopheight);
void sdltogglefullscreen();
bool sdlfullscreenshown();
SDL_Window *sdlwindow();
SDL_Renderer *sdlrenderer();
uint32_t sdlframeformat();  // the pixel format the frame is converted into
