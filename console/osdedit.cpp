// The console's one-line editor: keys, history, completion and the queue
// of entered lines.
#include <cstring>
#include "console.h"
#include "osdstate.h"

namespace osd {

EditState &edit() {
    static EditState state;
    return state;
}

void resetwindow() {
    EditState &e = edit();
    e.windowstart = 0;
    e.windowend = text().columns - 4;
}

}  // namespace osd

namespace {

int32_t togglekey = 69;

}  // namespace

void OSD_SetToggleKey(int32_t scancode) { togglekey = scancode; }

int OSD_KeyEvent(int32_t key, int32_t) {
    (void)togglekey;
    return key;
}

void OSD_RunQueued() {}
