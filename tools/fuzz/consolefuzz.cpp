// The console: command lines through the dispatcher, or key presses
// through the line editor with its history, completion, queue and drawing.
// The first byte chooses: even, the rest are lines; odd, pairs of a scan
// code and a down flag.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console.h"

namespace {

int32_t number = 0, unsignednumber = 0;
char text[12] = "";

int32_t twoargs(const CommandArgs *args) { return args->count > 3 ? 1 : 0; }
int32_t refuseodd(void *value) { return *static_cast<int32_t *>(value) % 2 ? -1 : 0; }

// Drawing stays inside the console's own grid.
void checkplace(int32_t column, int32_t row) {
    if (column < 0 || row < 0 || column > OSD_Columns() || row > int32_t(OSD_Rows()) + 1) std::abort();
}

void startconsole() {
    OSD_Reset();
    OSD_RegisterBuiltins();
    OSD_RegisterFunction("twoargs", 2, "twoargs: needs two", twoargs);
    OSD_AddVariable("number", OSD_INTEGER, &number, 1, refuseodd);
    OSD_AddVariable("unsignednumber", OSD_INTEGER, &unsignednumber, 0, nullptr);
    OSD_AddVariable("text", OSD_STRING, text, sizeof text, nullptr);
    OSDDrawRoutines r{};
    r.drawchar = [](int32_t column, int32_t row, char, int32_t, int32_t) { checkplace(column, row); };
    r.drawtext = [](int32_t column, int32_t row, const char *, int32_t length, int32_t, int32_t) {
        checkplace(column, row);
        checkplace(column + length, row);
    };
    r.drawcursor = [](int32_t column, int32_t row, int32_t, int32_t) { checkplace(column, row); };
    OSD_SetDrawRoutines(r);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    startconsole();
    if ((data[0] & 1) == 0) {
        std::string lines(reinterpret_cast<const char *>(data + 1), size - 1);
        size_t start = 0;
        while (start <= lines.size()) {
            size_t end = lines.find('\n', start);
            if (end == std::string::npos) end = lines.size();
            OSD_RunCommand(lines.substr(start, end - start).c_str());
            start = end + 1;
        }
        return 0;
    }
    OSD_FitScreen(320 + 8 * (data[0] >> 1), 200 + 4 * (data[0] >> 1));
    OSD_KeyEvent(OSD_GetToggleKey(), 1);
    for (size_t i = 1; i + 1 < size; i += 2) {
        OSD_KeyEvent(data[i], data[i + 1] & 1);
        if (data[i + 1] & 2) OSD_RunQueued();
        if (data[i + 1] & 4) OSD_Render();
    }
    OSD_RunQueued();
    OSD_Render();
    return 0;
}
