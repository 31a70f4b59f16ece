#include "enginetables.h"

#include <cmath>

#include "sourcetext.h"

namespace {
constexpr double PI = 3.14159265358979323846;
}

// One quarter wave is computed and mirrored, so the table is exactly
// symmetric: sin(1024 - a) = sin(a) and sin(a + 1024) = -sin(a).
void makesinetable(int16_t sine[2048]) {
    for (int i = 0; i <= 512; i++) sine[i] = int16_t(std::lround(16384.0 * std::sin(i * PI / 1024.0)));
    for (int i = 513; i < 1024; i++) sine[i] = sine[1024 - i];
    for (int i = 1024; i < 2048; i++) sine[i] = int16_t(-sine[i - 1024]);
}

// vectorangle reads entry 640 + k for a tangent t with k = 160 t truncated
// toward zero, so entry 640 + k serves the tangents k / 160 .. (k + 1) / 160:
// it holds the angle of their middle, (k + 0.5) / 160. The stored half,
// entries 0..639, is what the engine mirrors (1279 - i = -i) into it.
void makeatantable(int16_t atan[640]) {
    for (int i = 0; i < 640; i++) {
        double tangent = (i - 639.5) / 160.0;
        atan[i] = int16_t(std::lround(std::atan(tangent) * 2048.0 / (2.0 * PI) * 64.0));
    }
}

// Level 0 is the identity; higher levels lift the dark end more and more
// (gamma from 1 down to 0.55), never changing black or full brightness.
void makebrighttable(uint8_t bright[16][64]) {
    for (int level = 0; level < 16; level++) {
        double gamma = 1.0 - 0.03 * level;
        for (int c = 0; c < 64; c++) bright[level][c] = uint8_t(std::lround(63.0 * std::pow(c / 63.0, gamma)));
    }
}

bool parsefont(const std::string &file, const std::string &text, int width, uint8_t font[1024],
               std::string &error) {
    for (int i = 0; i < 1024; i++) font[i] = 0;
    std::vector<SourceLine> lines = splitsource(text);
    int32_t next = -1;
    size_t i = 0;
    while (i < lines.size()) {
        const SourceLine &line = lines[i];
        if (line.words[0] == "first") {
            if (line.words.size() != 2 || !parseint(line.words[1], 0, 127, next)) {
                error = sourceerror(file, line.number, "'first' needs a character code 0..127");
                return false;
            }
            i++;
            continue;
        }
        if (next < 0) {
            error = sourceerror(file, line.number, "glyph rows before any 'first' line");
            return false;
        }
        // A block: 8 lines, each with the same number of cells.
        if (i + 8 > lines.size()) {
            error = sourceerror(file, line.number, "a glyph block needs 8 rows");
            return false;
        }
        size_t cells = line.words.size();
        for (int row = 0; row < 8; row++) {
            const SourceLine &r = lines[i + row];
            if (r.words.size() != cells) {
                error = sourceerror(file, r.number, "row has " + std::to_string(r.words.size()) +
                                                        " glyph cells, the block's first row has " +
                                                        std::to_string(cells));
                return false;
            }
            for (size_t c = 0; c < cells; c++) {
                const std::string &cell = r.words[c];
                if (int(cell.size()) != width) {
                    error = sourceerror(file, r.number, "glyph cell '" + cell + "' is not " +
                                                            std::to_string(width) + " pixels wide");
                    return false;
                }
                int code = next + int(c);
                if (code > 127) {
                    error = sourceerror(file, r.number, "glyph beyond character 127");
                    return false;
                }
                uint8_t bits = 0;
                for (int x = 0; x < width; x++) {
                    char p = cell[size_t(x)];
                    if (p != 'X' && p != '.') {
                        error = sourceerror(file, r.number, std::string("glyph pixel '") + p +
                                                                "' is neither 'X' nor '.'");
                        return false;
                    }
                    // The small font's four pixels live in bits 6..3.
                    if (p == 'X') bits = uint8_t(bits | (1 << ((width == 8 ? 7 : 6) - x)));
                }
                font[code * 8 + row] = bits;
            }
        }
        next += int32_t(cells);
        i += 8;
    }
    return true;
}

Bytes writetablesfile(const uint8_t bigfont[1024], const uint8_t smallfont[1024]) {
    Bytes out;
    ByteWriter w(out);
    int16_t sine[2048];
    makesinetable(sine);
    for (int16_t v : sine) w.s16(v);
    int16_t atan[640];
    makeatantable(atan);
    for (int16_t v : atan) w.s16(v);
    w.bytes(bigfont, 1024);
    w.bytes(smallfont, 1024);
    uint8_t bright[16][64];
    makebrighttable(bright);
    w.bytes(bright, sizeof bright);
    return out;
}
