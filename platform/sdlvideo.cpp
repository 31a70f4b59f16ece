// The window of the windowed back end: the 8-bit frame goes through the
// palette in one pass into memory of the window's own pixel format (so the
// display converts nothing again) and is drawn, shape kept, into a window
// the user may resize or show on the whole screen.
#include <cstdio>
#include <cstring>
#include "platform.h"
#include "platforminternal.h"
#include "sdlbackend.h"

namespace {

SDL_Window *window = nullptr;
SDL_Renderer *renderer = nullptr;
bool softwarerenderer = false;        // draws into the window's surface itself
SDL_Texture *frametexture = nullptr;  // the frame at its own size, in colour
SDL_Texture *sharptexture = nullptr;  // the frame enlarged by whole factors
uint32_t textureformat = SDL_PIXELFORMAT_UNKNOWN;
int32_t texturewidth = 0, textureheight = 0;
int32_t sharpwidth = 0, sharpheight = 0;
bool fullscreenshown = false;
bool presentfailed = false;  // reported once, not every frame
uint8_t vsyncshown = 0;      // the renderer's pacing, to follow presentvsync
char windowtitle[APPTITLESIZE + 64] = "";

// The palette as colour words of one pixel format, made again only when
// the palette or the format changes.
struct ColourWords {
    uint32_t format = SDL_PIXELFORMAT_UNKNOWN;
    SDL_PixelFormat *layout = nullptr;
    uint8_t palette[256 * 4] = {};
    uint32_t word[256] = {};
    bool stale = true;
} colours;

const uint32_t *colourwords(uint32_t format, const uint8_t *palette) {
    if (format != colours.format) {
        if (colours.layout) SDL_FreeFormat(colours.layout);
        colours.layout = SDL_AllocFormat(format);
        colours.format = format;
        colours.stale = true;
    }
    if (!colours.layout) return nullptr;
    if (colours.stale || std::memcmp(colours.palette, palette, sizeof colours.palette) != 0) {
        std::memcpy(colours.palette, palette, sizeof colours.palette);
        for (int i = 0; i < 256; i++)
            colours.word[i] = SDL_MapRGB(colours.layout, palette[i * 4], palette[i * 4 + 1], palette[i * 4 + 2]);
        colours.stale = false;
    }
    return colours.word;
}

void freecolourwords() {
    if (colours.layout) SDL_FreeFormat(colours.layout);
    colours.layout = nullptr;
    colours.format = SDL_PIXELFORMAT_UNKNOWN;
    colours.stale = true;
}

bool fourbytes(uint32_t format) {
    return format != SDL_PIXELFORMAT_UNKNOWN && !SDL_ISPIXELFORMAT_FOURCC(format) &&
           !SDL_ISPIXELFORMAT_INDEXED(format) && SDL_BYTESPERPIXEL(format) == 4;
}

// The window's own format when the renderer takes textures of it, so
// drawing the texture is a plain copy; else the renderer's first 32-bit one.
uint32_t chooseformat() {
    uint32_t wanted = SDL_GetWindowPixelFormat(window);
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0) return SDL_PIXELFORMAT_ARGB8888;
    for (uint32_t i = 0; i < info.num_texture_formats; i++)
        if (info.texture_formats[i] == wanted && fourbytes(wanted)) return wanted;
    for (uint32_t i = 0; i < info.num_texture_formats; i++)
        if (fourbytes(info.texture_formats[i])) return info.texture_formats[i];
    return SDL_PIXELFORMAT_ARGB8888;
}

void freetextures() {
    if (sharptexture) SDL_DestroyTexture(sharptexture);
    if (frametexture) SDL_DestroyTexture(frametexture);
    sharptexture = frametexture = nullptr;
    texturewidth = textureheight = sharpwidth = sharpheight = 0;
}

bool makerenderer() {
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | (presentvsync ? SDL_RENDERER_PRESENTVSYNC : 0));
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) return false;
    SDL_RendererInfo info;
    softwarerenderer = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    // A renderer may pace itself whatever it was asked; what it does is
    // what sdlfollowvsync corrects.
    vsyncshown = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) ? 1 : 0;
    sdlfollowvsync();
    if (SDL_GetRendererInfo(renderer, &info) == 0)
        startupprint("  - Presenting through %s%s\n", info.name,
                     (info.flags & SDL_RENDERER_PRESENTVSYNC) ? " in step with the display" : "");
    return true;
}

bool makeframetexture(int32_t width, int32_t height) {
    freetextures();
    textureformat = chooseformat();
    frametexture = SDL_CreateTexture(renderer, textureformat, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!frametexture) return false;
    SDL_SetTextureScaleMode(frametexture, SDL_ScaleModeNearest);
    texturewidth = width;
    textureheight = height;
    return true;
}

// The enlarged copy, or nullptr when the renderer cannot draw into a texture.
SDL_Texture *sharpcopy(Enlargement factor) {
    if (!SDL_RenderTargetSupported(renderer)) return nullptr;
    int32_t w = texturewidth * factor.x, h = textureheight * factor.y;
    if (w != sharpwidth || h != sharpheight) {
        if (sharptexture) SDL_DestroyTexture(sharptexture);
        sharptexture = SDL_CreateTexture(renderer, textureformat, SDL_TEXTUREACCESS_TARGET, w, h);
        if (sharptexture) SDL_SetTextureScaleMode(sharptexture, SDL_ScaleModeLinear);
        // A size the renderer refused is not asked for again every frame.
        sharpwidth = w;
        sharpheight = h;
    }
    if (!sharptexture) return nullptr;
    if (SDL_SetRenderTarget(renderer, sharptexture) != 0) return nullptr;
    SDL_RenderCopy(renderer, frametexture, nullptr, nullptr);
    SDL_SetRenderTarget(renderer, nullptr);
    return sharptexture;
}

void reportpresentfailure(const char *what) {
    if (presentfailed) return;
    presentfailed = true;
    std::fprintf(stderr, "%s: %s; frames are not shown.\n", what, SDL_GetError());
}

// A frame that covers the window pixel for pixel goes straight into the
// window's surface when the renderer draws there anyway: one pass in all.
bool presentintosurface(const uint8_t *frame, int32_t width, int32_t height, int32_t pitch, const uint8_t *palette) {
    SDL_Surface *surface = SDL_GetWindowSurface(window);
    if (!surface || surface->w != width || surface->h != height || !fourbytes(surface->format->format)) return false;
    const uint32_t *words = colourwords(surface->format->format, palette);
    if (!words) return false;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    convertframe(frame, width, height, pitch, words, static_cast<uint8_t *>(surface->pixels), surface->pitch);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    SDL_RenderPresent(renderer);
    return true;
}

}  // namespace

FrameRect fitframe(int32_t shapewidth, int32_t shapeheight, int32_t outputwidth, int32_t outputheight) {
    if (shapewidth <= 0 || shapeheight <= 0 || outputwidth <= 0 || outputheight <= 0) return {0, 0, 0, 0};
    // Compare the shapes by cross products, in 64 bits.
    int64_t wide = int64_t(outputwidth) * shapeheight, tall = int64_t(outputheight) * shapewidth;
    int32_t w = outputwidth, h = outputheight;
    if (wide > tall) w = int32_t(int64_t(outputheight) * shapewidth / shapeheight);
    else h = int32_t(int64_t(outputwidth) * shapeheight / shapewidth);
    return {(outputwidth - w) / 2, (outputheight - h) / 2, w, h};
}

FrameRect presentrect(int32_t framewidth, int32_t frameheight, int32_t outputwidth, int32_t outputheight) {
    if (outputwidth <= 0 || outputheight <= 0) return {0, 0, 0, 0};
    if (!aspectcorrection) return {0, 0, outputwidth, outputheight};
    if (frameshapewide > 0 && frameshapehigh > 0)
        return fitframe(frameshapewide, frameshapehigh, outputwidth, outputheight);
    return fitframe(framewidth, frameheight, outputwidth, outputheight);
}

Enlargement sharpfactor(int32_t framewidth, int32_t frameheight, const FrameRect &rect) {
    if (framewidth <= 0 || frameheight <= 0 || rect.width <= 0 || rect.height <= 0) return {1, 1};
    int32_t fx = int32_t((int64_t(rect.width) + framewidth - 1) / framewidth);
    int32_t fy = int32_t((int64_t(rect.height) + frameheight - 1) / frameheight);
    bool exact = rect.width == fx * framewidth && rect.height == fy * frameheight;
    if (exact || (fx == 1 && fy == 1)) return {1, 1};
    return {fx, fy};
}

WindowSize windowsizefor(int32_t framewidth, int32_t frameheight, int32_t desktopwidth, int32_t desktopheight) {
    int32_t w = framewidth, h = frameheight;
    if (w <= 0 || h <= 0) return {0, 0};
    if (aspectcorrection && frameshapewide > 0 && frameshapehigh > 0)
        h = int32_t(int64_t(w) * frameshapehigh / frameshapewide);
    int64_t roomw = int64_t(desktopwidth) * 4 / 5, roomh = int64_t(desktopheight) * 4 / 5;
    int64_t factor = roomw / w < roomh / h ? roomw / w : roomh / h;
    if (factor < 1) factor = 1;
    return {int32_t(w * factor), int32_t(h * factor)};
}

int sdlopenmode(int32_t width, int32_t height, int32_t fullscreen) {
    uint32_t fullflag = fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0 || desktop.w <= 0 || desktop.h <= 0) {
        desktop.w = width;
        desktop.h = height;
    }
    WindowSize size = windowsizefor(width, height, desktop.w, desktop.h);
    if (!window) {
        window = SDL_CreateWindow(windowtitle[0] ? windowtitle : apptitle, SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, size.width, size.height, SDL_WINDOW_RESIZABLE | fullflag);
        if (!window) {
            std::fprintf(stderr, "%s: Unable to create window: %s\n", apptitle, SDL_GetError());
            return -1;
        }
        if (!makerenderer()) {
            std::fprintf(stderr, "%s: Unable to draw into the window: %s\n", apptitle, SDL_GetError());
            sdlclosewindow();
            return -1;
        }
        SDL_SetWindowMinimumSize(window, 320, 200);
    } else {
        if (SDL_SetWindowFullscreen(window, fullflag) != 0)
            std::fprintf(stderr, "Full screen cannot be %s: %s\n", fullscreen ? "entered" : "left", SDL_GetError());
        if (!fullscreen) {
            SDL_SetWindowSize(window, size.width, size.height);
            SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        }
    }
    fullscreenshown = fullscreen != 0;
    if (!makeframetexture(width, height)) {
        std::fprintf(stderr, "%s: Unable to make a %dx%d frame texture: %s\n", apptitle, width, height, SDL_GetError());
        return -1;
    }
    presentfailed = false;
    sdlfollowvsync();
    SDL_ShowWindow(window);
    SDL_RaiseWindow(window);
    return 0;
}

void sdlpresent(const uint8_t *frame, int32_t width, int32_t height, int32_t pitch, const uint8_t *palette) {
    if (!renderer || !frametexture || !frame || !palette) return;
    if (width != texturewidth || height != textureheight || pitch < width) return;
    if (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) {
        // Nothing is shown and no display paces the loop; the clock is
        // sampled, not counted, so the wait changes no tick.
        SDL_Delay(10);
        return;
    }
    int outw = 0, outh = 0;
    if (SDL_GetRendererOutputSize(renderer, &outw, &outh) != 0) {
        reportpresentfailure("The window's size is unknown");
        return;
    }
    FrameRect r = presentrect(width, height, outw, outh);
    bool wholewindow = r.x == 0 && r.y == 0 && r.width == outw && r.height == outh;
    if (softwarerenderer && wholewindow && r.width == width && r.height == height &&
        presentintosurface(frame, width, height, pitch, palette))
        return;

    const uint32_t *words = colourwords(textureformat, palette);
    void *pixels = nullptr;
    int texturepitch = 0;
    if (!words || SDL_LockTexture(frametexture, nullptr, &pixels, &texturepitch) != 0) {
        reportpresentfailure("The frame texture cannot be written");
        return;
    }
    convertframe(frame, width, height, pitch, words, static_cast<uint8_t *>(pixels), texturepitch);
    SDL_UnlockTexture(frametexture);

    SDL_Rect dest = {r.x, r.y, r.width, r.height};
    if (!wholewindow) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
    }
    Enlargement factor = sharpfactor(width, height, r);
    SDL_Texture *source = factor.x > 1 || factor.y > 1 ? sharpcopy(factor) : nullptr;
    if (SDL_RenderCopy(renderer, source ? source : frametexture, nullptr, &dest) != 0)
        reportpresentfailure("The frame cannot be drawn");
    SDL_RenderPresent(renderer);
}

void sdlfollowvsync() {
    if (!renderer || vsyncshown == presentvsync) return;
    vsyncshown = presentvsync;
    if (SDL_RenderSetVSync(renderer, presentvsync ? 1 : 0) != 0)
        std::fprintf(stderr, "The display's refresh cannot be %s: %s\n", presentvsync ? "waited for" : "ignored",
                     SDL_GetError());
}

void sdlsettitle(const char *title) {
    std::snprintf(windowtitle, sizeof windowtitle, "%s", title);
    if (window) SDL_SetWindowTitle(window, windowtitle);
}

void sdlclosewindow() {
    freetextures();
    freecolourwords();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    renderer = nullptr;
    window = nullptr;
    fullscreenshown = false;
}

int sdllistmodes(int32_t (*sizes)[2], int limit, int32_t *desktopwidth, int32_t *desktopheight) {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
        *desktopwidth = mode.w;
        *desktopheight = mode.h;
    }
    int offered = SDL_GetNumDisplayModes(0);
    if (offered < 0) return -1;
    // The display lists each size once per refresh rate and pixel format;
    // the frame is converted anyway, so a size counts once.
    int count = 0;
    for (int i = 0; i < offered && count < limit; i++) {
        if (SDL_GetDisplayMode(0, i, &mode) != 0 || mode.w <= 0 || mode.h <= 0) continue;
        bool seen = false;
        for (int j = 0; j < count && !seen; j++) seen = sizes[j][0] == mode.w && sizes[j][1] == mode.h;
        if (seen) continue;
        sizes[count][0] = mode.w;
        sizes[count][1] = mode.h;
        count++;
    }
    return count;
}

// The frame keeps its size and row pitch: only its presentation changes,
// so nothing the engine has laid out is disturbed.
void sdltogglefullscreen() {
    if (!window) return;
    bool wanted = !fullscreenshown;
    if (SDL_SetWindowFullscreen(window, wanted ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        std::fprintf(stderr, "Full screen cannot be %s: %s\n", wanted ? "entered" : "left", SDL_GetError());
        return;
    }
    fullscreenshown = wanted;
    repaintwanted = 1;
}

bool sdlfullscreenshown() { return fullscreenshown; }
SDL_Window *sdlwindow() { return window; }
SDL_Renderer *sdlrenderer() { return renderer; }
uint32_t sdlframeformat() { return textureformat; }
