/*
 * Paints the tiles named in the source list and packs them into one tile file. Each source line
 * picks a painter by name, which draws on a fresh canvas; the pixels and a packed animation word
 * then go into a map ordered by tile number. The writer relies on that order to match pixels with
 * sizes. The drawing helpers at the end work directly on a canvas and are shared by the painters.
 */
#include "tileart.h"

#include <cmath>
#include <cstring>

#include "sourcetext.h"
#include "tilepainters.h"
#include "tiles.h"

namespace {

struct NamedPainter {
    const char *name;
    Painter painter;
};

// The strings are the painter words of the tile list, and both lookup and name listing read this
// table, so a new painter needs an entry here to be usable.
const NamedPainter painters[] = {
    {"bricks", paintbricks}, {"blocks", paintblocks}, {"metal", paintmetal}, {"planks", paintplanks},
    {"checker", paintchecker}, {"ground", paintground}, {"water", paintwater}, {"lava", paintlava},
    {"rock", paintrock}, {"tech", painttech}, {"hazard", painthazard}, {"door", paintdoor},
    {"grate", paintgrate}, {"glass", paintglass}, {"switch", paintswitch}, {"fountain", paintfountain},
    {"target", painttarget}, {"mirror", paintmirror}, {"sky", paintsky}, {"arrows", paintarrows},
    {"light", paintlight}, {"rune", paintrune}, {"poster", paintposter}, {"slime", paintslime},
    {"monster", paintmonster}, {"player", paintplayer}, {"deadplayer", paintdeadplayer}, {"pod", paintpod},
    {"creature", paintcreature}, {"ball", paintball}, {"bomb", paintbomb}, {"puff", paintpuff},
    {"splash", paintsplash}, {"grabber", paintgrabber}, {"missile", paintmissile}, {"debris", paintdebris},
    {"vial", paintvial}, {"medkit", paintmedkit}, {"flask", paintflask}, {"crate", paintcrate},
    {"wings", paintwings}, {"reflector", paintreflector}, {"corpse", paintcorpse}, {"lamp", paintlamp},
    {"tree", painttree}, {"pillar", paintpillar},
    {"font", paintfont}, {"statusbar", paintstatusbar}, {"border", paintborder}, {"banner", paintbanner},
    {"hourglass", painthourglass}, {"weapon", paintweapon}, {"splat", paintsplat},
};

// Animation types of the animation word's bits 6-7.
int animtype(const std::string &name) {
    // parsetiles shifts the result into a two-bit field, so valid types must stay within 0..3; -1
    // marks an unknown name.
    if (name == "none") return 0;
    if (name == "oscillate") return 1;
    if (name == "forward") return 2;
    if (name == "backward") return 3;
    return -1;
}

}  // namespace

Painter findpainter(const std::string &name) {
    for (const NamedPainter &n : painters)
        if (name == n.name) return n.painter;
    return nullptr;
}

std::vector<std::string> painternames() {
    std::vector<std::string> names;
    for (const NamedPainter &n : painters) names.push_back(n.name);
    return names;
}

// Stops at the first bad line, leaving the tiles painted before it in out. Duplicates are checked
// against out itself, so tiles it held before the call count as well.
bool parsetiles(const std::string &file, const std::string &text, const TileContext &context, TileSet &out,
                std::string &error) {
    // The limit is 33554432 pixels, exactly 32 tiles of the largest size, 1024 by 1024. The count
    // starts afresh with each call.
    constexpr int64_t MAXTILEPIXELS = 32 << 20;
    int64_t pixels = 0;
    for (const SourceLine &line : splitsource(text)) {
        auto fail = [&](const std::string &message) {
            error = sourceerror(file, line.number, message);
            return false;
        };
        if (line.words[0] != "tile" || line.words.size() < 5)
            return fail("expected: tile <number> <width> <height> <painter> [key=value ...]");
        int32_t number, width, height;
        if (!parseint(line.words[1], 0, TILELIMIT - 1, number)) return fail("tile number must be 0..9215");
        if (!parseint(line.words[2], 1, 1024, width) || !parseint(line.words[3], 1, 1024, height))
            return fail("tile width and height must be 1..1024");
        if (out.count(number)) return fail("tile " + std::to_string(number) + " is defined twice");
        Painter painter = findpainter(line.words[4]);
        if (!painter) return fail("no painter named '" + line.words[4] + "'");
        TileParams params;
        int frames = 0, type = 0, speed = 0, offx = 0, offy = 0;
        for (size_t i = 5; i < line.words.size(); i++) {
            const std::string &w = line.words[i];
            size_t eq = w.find('=');
            // The first '=' splits the word, so a value may contain further ones, but neither side
            // may be empty.
            if (eq == std::string::npos || eq == 0 || eq + 1 == w.size())
                return fail("'" + w + "' is not key=value");
            std::string key = w.substr(0, eq), value = w.substr(eq + 1);
            int32_t v = 0;
            // Text and anim take words as values, so they must be handled before the branch that
            // insists on a number. Underscores stand in for spaces because the splitter would
            // break the text at a blank.
            if (key == "text") {
                params.text = value;
                for (char &ch : params.text)
                    if (ch == '_') ch = ' ';
            } else if (key == "anim") {
                type = animtype(value);
                if (type < 0) return fail("anim must be none, oscillate, forward or backward");
            } else if (!parseint(value, -100000, 100000, v)) {
                return fail("value of '" + key + "' is not a number");
            } else if (key == "frames") {
                if (v < 0 || v > 63) return fail("frames must be 0..63");
                frames = v;
            } else if (key == "speed") {
                if (v < 0 || v > 15) return fail("speed must be 0..15");
                speed = v;
            } else if (key == "offx" || key == "offy") {
                if (v < -128 || v > 127) return fail(key + " must be -128..127");
                (key == "offx" ? offx : offy) = v;
            } else {
                // Other keys are kept for the painter, which looks them up with its own fallback.
                // A repeated key keeps its last value.
                params.numbers[key] = v;
            }
        }
        // Counted before the canvas is created, so a tile over the limit is refused without being
        // painted.
        pixels += int64_t(width) * height;
        if (pixels > MAXTILEPIXELS) return fail("the tiles so far hold more than 32 MB of pixels");
        Canvas canvas(width, height);
        painter(canvas, params, context);
        Tile tile;
        tile.width = int16_t(width);
        tile.height = int16_t(height);
        // Frames take bits 0-5, type 6-7, offx 8-15, offy 16-23 and speed 24-27. With frames=3,
        // anim=forward, speed=2 and offx=-1 the word is 0x0200ff83. The uint8_t casts stop a
        // negative offset from spreading its sign bits over the higher fields.
        tile.anim = int32_t(uint32_t(frames) | uint32_t(type) << 6 | uint32_t(uint8_t(offx)) << 8 |
                            uint32_t(uint8_t(offy)) << 16 | uint32_t(speed) << 24);
        tile.pixels = canvas.columnmajor();
        out[number] = std::move(tile);
    }
    return true;
}

Bytes writeartfile(const TileSet &tiles) {
    Bytes out;
    ByteWriter w(out);
    // An empty set still gives n = 1, so one entry of zero size is written for tile 0.
    int first = tiles.empty() ? 0 : tiles.begin()->first;
    int last = tiles.empty() ? 0 : tiles.rbegin()->first;
    int n = last - first + 1;
    w.s32(1);
    w.s32(int32_t(tiles.size()));
    w.s32(first);
    w.s32(last);
    // Numbers missing from the set read as zero: for tiles 10 and 12 the arrays have three
    // entries, the middle one 0.
    auto field = [&](int t, int which) -> int32_t {
        auto it = tiles.find(t);
        if (it == tiles.end()) return 0;
        return which == 0 ? it->second.width : which == 1 ? it->second.height : it->second.anim;
    };
    // Each property is written as a whole array over the range before the next begins.
    for (int i = 0; i < n; i++) w.s16(field(first + i, 0));
    for (int i = 0; i < n; i++) w.s16(field(first + i, 1));
    for (int i = 0; i < n; i++) w.s32(field(first + i, 2));
    // The map runs in ascending number, the same order as the arrays, and gaps add no bytes
    // because their size is 0.
    for (const auto &[number, tile] : tiles) w.bytes(tile.pixels.data(), tile.pixels.size());
    return out;
}

// A glyph is eight bytes, top row first, with the highest bit leftmost: 'A' (65) uses bytes
// 520..527. The loop takes unsigned char because a negative value would pass the test below 128
// and index before the font. Codes from 128 up draw nothing but still advance x.
void drawglyphs(Canvas &c, const uint8_t *font, int x, int y, const std::string &text, int scale, uint8_t colour) {
    for (unsigned char ch : text) {
        if (ch < 128)
            for (int row = 0; row < 8; row++)
                for (int col = 0; col < 8; col++)
                    if (font[ch * 8 + row] & (0x80 >> col))
                        c.rect(x + col * scale, y + row * scale, x + col * scale + scale - 1,
                               y + row * scale + scale - 1, colour);
        x += 8 * scale;
    }
}

void shadedellipse(Canvas &c, int cx, int cy, int rx, int ry, int ramp, int lo, int hi) {
    // Both radii are divisors below.
    if (rx < 1 || ry < 1) return;
    const double lx = -0.45, ly = -0.55, lz = 0.70;
    for (int y = cy - ry; y <= cy + ry; y++)
        for (int x = cx - rx; x <= cx + rx; x++) {
            // The half offset samples pixel centres, so the column at cx + rx and the row at cy +
            // ry fall outside the ellipse and the shape stays symmetric about cx and cy.
            double nx = (x - cx + 0.5) / rx, ny = (y - cy + 0.5) / ry;
            double d = nx * nx + ny * ny;
            if (d > 1.0) continue;
            // Treats the ellipse as a stretched unit sphere: nz is the height of its surface, and
            // the dot product with the light direction gives the brightness. The check above keeps
            // the root's argument from going negative.
            double nz = std::sqrt(1.0 - d);
            double light = nx * lx + ny * ly + nz * lz;
            if (light < 0) light = 0;
            // The light vector is just under unit length, so k stays within lo..hi. Where the
            // surface faces the viewer the light is 0.70, and lo = 10, hi = 24 give 10 + 10 = 20.
            int k = lo + int(std::lround((hi - lo) * light));
            c.set(x, y, Palette::ramp(ramp, k));
        }
}

// Neighbours are read from a copy, since pixels just drawn would otherwise count as opaque and the
// outline would spread. A second call adds another ring.
void outline(Canvas &c) {
    Canvas copy = c;
    for (int y = 0; y < c.height; y++)
        for (int x = 0; x < c.width; x++) {
            if (copy.get(x, y) != TRANSPARENT) continue;
            const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
            for (int i = 0; i < 4; i++) {
                // At the border this asks for pixels one step outside the canvas, so get has to
                // accept such coordinates.
                uint8_t n = copy.get(x + dx[i], y + dy[i]);
                if (n != TRANSPARENT) {
                    // The outline takes the ramp of the first opaque neighbour, tried right, left,
                    // below, above. Colour 70 is in ramp 70 / 32 = 2, so its outline is entry 65.
                    c.set(x, y, Palette::ramp(n / RAMPSIZE, 1));
                    break;
                }
            }
        }
}
