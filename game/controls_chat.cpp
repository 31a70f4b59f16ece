// The chat line: typed from the key presses waiting in the key queue, sent
// to every other player on Enter.
#include <cstring>
#include "controls.h"
#include "game.h"
#include "game/protocol.h"
#include "net.h"
#include "platform.h"

// Turns queued key presses into a chat line and sends it on Enter. While typing is set,
// readcontrols calls takechatkeys once per sample; it feeds each press to takekey, which edits
// typedtext and typedlength and clears typing to close the line. The text is terminated only after
// the queue has been read, so until then typedlength alone says where it ends. settingkeys empties
// the queue when it opens the line, so earlier presses are not typed.
uint8_t typing;
char typedtext[TYPEDLIMIT + 1];
int32_t typedlength;

// A US keyboard in scan-code set 1; the keypad is the same in both halves.
const char keycharacters[256] = {
    // unshifted
    0, 0, '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '-', '=', 0, 0,
    'q', 'w', 'e', 'r', 't', 'y', 'u', 'i', 'o', 'p', '[', ']', 0, 0, 'a', 's',
    'd', 'f', 'g', 'h', 'j', 'k', 'l', ';', '\'', '`', 0, '\\', 'z', 'x', 'c', 'v',
    'b', 'n', 'm', ',', '.', '/', 0, '*', 0, ' ', 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, '7', '8', '9', '-', '4', '5', '6', '+', '1',
    '2', '3', '0', '.', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // shifted
    0, 0, '!', '@', '#', '$', '%', '^', '&', '*', '(', ')', '_', '+', 0, 0,
    'Q', 'W', 'E', 'R', 'T', 'Y', 'U', 'I', 'O', 'P', '{', '}', 0, 0, 'A', 'S',
    'D', 'F', 'G', 'H', 'J', 'K', 'L', ':', '"', '~', 0, '|', 'Z', 'X', 'C', 'V',
    'B', 'N', 'M', '<', '>', '?', 0, '*', 0, ' ', 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, '7', '8', '9', '-', '4', '5', '6', '+', '1',
    '2', '3', '0', '.', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};

namespace {

constexpr int KEYBACKSPACE = 14, KEYTAB = 15, KEYENTER = 28, KEYPADENTER = 156;
constexpr int KEYLSHIFT = 42, KEYRSHIFT = 54;
constexpr uint8_t BACKSPACEDELAY = 30, BACKSPACESTEP = 3;

void sendtypedline() {
    uint8_t message[TYPEDLIMIT + 1];
    message[0] = MESSAGECHAT;
    // The text goes out without its terminator: five characters make a packet of six bytes, the
    // type byte included.
    std::memcpy(message + 1, typedtext, size_t(typedlength));
    sendpacket(-1, message, typedlength + 1);
    typedlength = 0;
}

// false once the line is finished and the rest of the queue stays unread.
bool takekey(int code) {
    switch (code) {
    case KEYBACKSPACE:
        if (typedlength == 0) {
            typing = 0;
            return false;
        }
        typedlength--;
        return true;
    // Tab closes the line but leaves typedlength alone, so the unsent text is still there when the
    // line is next opened.
    case KEYTAB:
        keydown[KEYTAB] = 0;
        typing = 0;
        return false;
    case KEYENTER:
    case KEYPADENTER:
        keydown[KEYENTER] = keydown[KEYPADENTER] = 0;
        if (typedlength > 0) sendtypedline();
        typing = 0;
        return false;
    default:
        break;
    }
    // Each half of the table holds 128 codes, so a higher code plus the shift offset would run
    // past its end. Code 30 gives 'a', and 30 + 128 gives 'A'.
    if (code < 128 && typedlength < TYPEDLIMIT) {
        bool shift = keydown[KEYLSHIFT] || keydown[KEYRSHIFT];
        char c = keycharacters[code + (shift ? 128 : 0)];
        if (c) typedtext[typedlength++] = c;
    }
    return true;
}

}  // namespace

void takechatkeys() {
    while (typing && keyqueuetail != keyqueuehead) {
        uint8_t code = keyqueue[keyqueuetail % KEYQUEUESIZE];
        uint8_t pressed = keyqueue[(keyqueuetail + 1) % KEYQUEUESIZE];
        // The queue holds pairs, code then pressed. The tail moves past the pair before takekey
        // can end the loop, so the closing key is not read twice.
        keyqueuetail = uint8_t((keyqueuetail + 2) % KEYQUEUESIZE);
        if (pressed && !takekey(code)) break;
    }
    typedtext[typedlength] = 0;
    // A held Backspace waits a little, then deletes once per sample.
    if (typing && keydown[KEYBACKSPACE]) {
        // The key's own state serves as the timer: from 1 it climbs by 3 to 31 in ten samples, and
        // deleting starts on the eleventh.
        if (keydown[KEYBACKSPACE] < BACKSPACEDELAY) {
            keydown[KEYBACKSPACE] = uint8_t(keydown[KEYBACKSPACE] + BACKSPACESTEP);
        } else if (typedlength > 0) {
            typedtext[--typedlength] = 0;
        } else {
            typing = 0;
        }
    }
}
