// The console's one-line editor: keys, history, name completion and the
// queue of entered lines.
#include <cstring>
#include "console.h"
#include "osdkeymap.h"
#include "osdstate.h"

namespace osd {

EditState &edit() {
    static EditState state;
    return state;
}

void resetwindow() { edit().windowstart = 0; }

}  // namespace osd

namespace {

using osd::EDITMAX;

// Keyboard scan codes. Some keys are their base code plus 128: right Ctrl is 29 + 128 = 157,
// keypad Enter 28 + 128 = 156.
enum Key : int32_t {
    KEYESCAPE = 1, KEYBACKSPACE = 14, KEYTAB = 15, KEYENTER = 28, KEYCTRL = 29, KEYLSHIFT = 42,
    KEYRSHIFT = 54, KEYCAPSLOCK = 58, KEYPADENTER = 156, KEYRCTRL = 157, KEYHOME = 199, KEYUP = 200,
    KEYPAGEUP = 201, KEYLEFT = 203, KEYRIGHT = 205, KEYEND = 207, KEYDOWN = 208, KEYPAGEDOWN = 209,
    KEYINSERT = 210, KEYDELETE = 211,
};

int32_t togglekey = 69;
// Non-null while repeated Tabs cycle through matches; the prefix and start below count only during
// that time.
const ConsoleSymbol *lastcompletion = nullptr;
char completionprefix[EDITMAX + 1];
int32_t completionstart = 0;

// Four columns go to the marks, the prompt and the cursor; OSD_FitScreen keeps at least five
// columns, so one character remains.
int32_t windowwidth() { return osd::text().columns - 4; }
int32_t windowend(const osd::EditState &e) { return e.windowstart + windowwidth(); }

// Puts the cursor just past the last visible character: cursor 100 with a width of 75 starts the
// window at 25. A short line starts at 0.
void windowendingatcursor(osd::EditState &e) {
    e.windowstart = e.cursor - windowwidth();
    if (e.windowstart < 0) e.windowstart = 0;
}

void followcursor(osd::EditState &e) {
    if (e.cursor < e.windowstart) e.windowstart = e.cursor;
    else if (e.cursor >= windowend(e)) windowendingatcursor(e);
}

// Cuts the text at EDITMAX and puts the cursor at the end, but leaves the window alone; the caller
// must bring it along.
void setline(osd::EditState &e, const char *line) {
    size_t n = strnlen(line, EDITMAX);
    std::memcpy(e.line, line, n);
    e.line[n] = 0;
    e.length = int32_t(n);
    e.cursor = e.length;
}

void emptyline(osd::EditState &e) {
    e.line[0] = 0;
    e.length = e.cursor = 0;
    osd::resetwindow();
}

// Closes the gap, moving the terminator too. Removing 2 at 1 from "hello" moves the 3 bytes "lo"
// and NUL, giving "hlo". at + count must not exceed the length, and the caller adjusts the cursor.
void removeat(osd::EditState &e, int32_t at, int32_t count) {
    std::memmove(e.line + at, e.line + at + count, size_t(e.length - at - count + 1));
    e.length -= count;
}

void enter(osd::EditState &e) {
    if (e.length > 0) {
        // The pending lines are the newest history lines, so a line pushed
        // onto a full queue would silently push the oldest waiting command
        // out of it; a full queue refuses the new line instead.
        if (e.pending >= osd::HISTORYLINES) {
            OSD_Write("Command Buffer Warning: Failed queueing command for execution. Buffer full.\n");
        } else {
            // Slot 0 is the newest line, so the others move down one and the oldest drops out when
            // the history is full.
            std::memmove(e.history[1], e.history[0], sizeof e.history[0] * (osd::HISTORYLINES - 1));
            std::memcpy(e.history[0], e.line, size_t(e.length) + 1);
            if (e.historycount < osd::HISTORYLINES) e.historycount++;
            e.pending++;
        }
        e.historypos = -1;
    }
    // The editor is emptied even when the queue refused the line.
    emptyline(e);
}

// The first Tab looks up the whole word around the cursor; further Tabs go on from the symbol
// after the last match and wrap to the start. The line from the word's start onwards is replaced
// by the match, so "help osdr" can become "help osdrows".
void complete(osd::EditState &e) {
    const ConsoleSymbol *found;
    if (!lastcompletion) {
        int32_t start = e.cursor, end = e.cursor;
        while (start > 0 && e.line[start - 1] != ' ') start--;
        while (end < e.length && e.line[end] != ' ') end++;
        if (end == start) return;
        // Kept apart from the line, because the line is about to hold the full name and the next
        // Tab must still search for what was typed.
        std::memcpy(completionprefix, e.line + start, size_t(end - start));
        completionprefix[end - start] = 0;
        completionstart = start;
        found = OSD_LookupPrefix(completionprefix, nullptr);
    } else {
        found = OSD_LookupPrefix(completionprefix, lastcompletion->next);
        if (!found) found = OSD_LookupPrefix(completionprefix, nullptr);
    }
    if (!found) return;
    e.length = completionstart;
    size_t room = size_t(EDITMAX - e.length);
    size_t n = strnlen(found->name, room);
    std::memcpy(e.line + e.length, found->name, n);
    e.length += int32_t(n);
    e.line[e.length] = 0;
    e.cursor = e.length;
    windowendingatcursor(e);
    lastcompletion = found;
}

// historypos must already be a valid history index.
void recallhistory(osd::EditState &e) {
    setline(e, e.history[e.historypos]);
    followcursor(e);
}

void typecharacter(osd::EditState &e, int32_t key) {
    // Caps lock inverts shift for every key, not only letters: with it on, the 1 key types "!" and
    // shift brings back "1".
    bool shifted = (e.shiftheld != 0) != (e.capslock != 0);
    char c = (shifted ? osd::keymap.shifted : osd::keymap.plain)[key & 255];
    if (!c) return;
    // With Ctrl held nothing is typed. U deletes everything before the cursor; W deletes the
    // blanks before it and then the word, so "set fov  " becomes "set ".
    if (e.ctrlheld) {
        if (c == 'u' || c == 'U') {
            removeat(e, 0, e.cursor);
            e.cursor = 0;
            osd::resetwindow();
        } else if (c == 'w' || c == 'W') {
            int32_t from = e.cursor;
            while (from > 0 && e.line[from - 1] == ' ') from--;
            while (from > 0 && e.line[from - 1] != ' ') from--;
            removeat(e, from, e.cursor - from);
            e.cursor = from;
            followcursor(e);
        }
        return;
    }
    if (!e.overwrite) {
        if (e.length >= EDITMAX) return;
        // The extra byte carries the terminator along, so the line stays ended after the
        // insertion.
        std::memmove(e.line + e.cursor + 1, e.line + e.cursor, size_t(e.length - e.cursor + 1));
        e.line[e.cursor] = c;
        e.length++;
    } else if (e.cursor < e.length) {
        e.line[e.cursor] = c;
    } else if (e.length < EDITMAX) {
        // Overwriting at the end of the line appends, and has to write a new terminator itself.
        e.line[e.length++] = c;
        e.line[e.length] = 0;
    } else {
        return;
    }
    e.cursor++;
    if (e.cursor > windowend(e)) e.windowstart++;
}

void pressed(osd::EditState &e, int32_t key) {
    osd::TextState &t = osd::text();
    bool ctrl = e.ctrlheld != 0;
    switch (key) {
    case KEYTAB: complete(e); break;
    case KEYESCAPE: OSD_SetVisible(0); break;
    // Stops one short of the stored count, so that a line stays in view.
    case KEYPAGEUP: if (t.scrollback < osd::storedlines(t) - 1) t.scrollback++; break;
    case KEYPAGEDOWN: if (t.scrollback > 0) t.scrollback--; break;
    case KEYHOME:
        if (ctrl) {
            t.scrollback = osd::storedlines(t) - 1;
        } else {
            e.cursor = 0;
            osd::resetwindow();
        }
        break;
    case KEYEND:
        if (ctrl) {
            t.scrollback = 0;
        } else {
            e.cursor = e.length;
            windowendingatcursor(e);
        }
        break;
    case KEYINSERT: e.overwrite = !e.overwrite; break;
    case KEYLEFT:
        if (e.cursor > 0) {
            // Ctrl+Left skips blanks and then the word, landing on its first letter; Ctrl+Right
            // below skips the word and then blanks, landing on the next word.
            if (ctrl) {
                while (e.cursor > 0 && e.line[e.cursor - 1] == ' ') e.cursor--;
                while (e.cursor > 0 && e.line[e.cursor - 1] != ' ') e.cursor--;
            } else {
                e.cursor--;
            }
            followcursor(e);
        }
        break;
    case KEYRIGHT:
        if (e.cursor < e.length) {
            if (ctrl) {
                while (e.cursor < e.length && e.line[e.cursor] != ' ') e.cursor++;
                while (e.cursor < e.length && e.line[e.cursor] == ' ') e.cursor++;
            } else {
                e.cursor++;
            }
            followcursor(e);
        }
        break;
    case KEYUP:
        // historypos is -1 when no history line is shown; Up moves to older lines and stops at the
        // oldest.
        if (e.historypos < e.historycount - 1) {
            e.historypos++;
            recallhistory(e);
        }
        break;
    case KEYDOWN:
        // Down from the newest history line gives an empty line; text typed before browsing is not
        // kept.
        if (e.historypos == 0) {
            emptyline(e);
            e.historypos = -1;
        } else if (e.historypos > 0) {
            e.historypos--;
            recallhistory(e);
        }
        break;
    case KEYENTER: case KEYPADENTER: enter(e); break;
    case KEYCTRL: case KEYRCTRL: e.ctrlheld = 1; break;
    case KEYLSHIFT: case KEYRSHIFT: e.shiftheld = 1; break;
    case KEYCAPSLOCK: e.capslock = !e.capslock; break;
    case KEYBACKSPACE:
        if (e.cursor > 0 && e.length > 0) {
            // In overwrite mode Backspace only moves the cursor left and deletes nothing.
            if (!e.overwrite) removeat(e, e.cursor - 1, 1);
            e.cursor--;
            if (e.cursor < e.windowstart) e.windowstart--;
        }
        break;
    case KEYDELETE:
        if (e.cursor < e.length && e.length > 0) removeat(e, e.cursor, 1);
        break;
    default: typecharacter(e, key); break;
    }
}

}  // namespace

void OSD_SetToggleKey(int32_t scancode) { togglekey = scancode; }
int32_t OSD_GetToggleKey() { return togglekey; }

// Returns 0 for a key the console has used and the key itself otherwise. The toggle key is
// returned in either case, and acts on the press only.
int OSD_KeyEvent(int32_t key, int32_t down) {
    osd::TextState &t = osd::text();
    osd::EditState &e = osd::edit();
    if (!t.started) return key;
    if (key == togglekey) {
        if (down) OSD_SetVisible(!t.visible);
        return key;
    }
    if (!t.visible) return key;
    if (!down) {
        if (key == KEYLSHIFT || key == KEYRSHIFT) e.shiftheld = 0;
        if (key == KEYCTRL || key == KEYRCTRL) e.ctrlheld = 0;
        return 0;
    }
    e.lasttime = OSD_Time();
    // Any other key ends the Tab cycle, so the next Tab takes its prefix from the line as it then
    // stands.
    if (key != KEYTAB) lastcompletion = nullptr;
    // Scan codes come from outside; anything past the map types nothing.
    if (key >= 0 && key < 256) pressed(e, key);
    return 0;
}

void OSD_ResetEditor() {
    osd::edit() = osd::EditState{};
    osd::resetwindow();
    lastcompletion = nullptr;
    togglekey = 69;
}

void OSD_RunQueued() {
    osd::EditState &e = osd::edit();
    int32_t n = e.pending;
    // Cleared before the commands run, so that a nested call cannot run the same lines again.
    e.pending = 0;
    // Copied first: a command may print, and printing must not be able to
    // disturb the lines still waiting to run.
    char lines[osd::HISTORYLINES][EDITMAX + 1];
    std::memcpy(lines, e.history, sizeof lines);
    // The pending lines are the first n of the history, newest first, so counting down runs them
    // as entered: after a, b, c, index 2 is a.
    for (int32_t i = n - 1; i >= 0; i--) OSD_RunCommand(lines[i]);
}
