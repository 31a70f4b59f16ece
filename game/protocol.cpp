// Encoding and decoding of the game's messages. Only changed fields of a
// PlayerInput travel, in the fixed order forward, strafe, turn, buttons.
#include "game/protocol.h"

#include <cstring>

#include "bytereader.h"
#include "game.h"

namespace {

// Type-1 flag bits.
constexpr uint8_t SENDFORWARD = 1, SENDSTRAFE = 2, SENDTURN = 4, SENDBUTTONSLOW = 8, SENDBUTTONSHIGH = 16;
// Type-0 nibble bits.
constexpr uint8_t TICKFORWARD = 1, TICKSTRAFE = 2, TICKTURN = 4, TICKBUTTONS = 8;

// Bytes of type-0 nibbles, one nibble per player. Both ends take it from
// the same bounded count, so they agree whatever playercount holds.
int nibblebytecount() {
    // The halving rounds up, so 3 players need 2 bytes.
    int n = (playercount + 1) >> 1;
    return n < 0 ? 0 : (n > MAXPLAYERS / 2 ? MAXPLAYERS / 2 : n);
}

}  // namespace

int encodeinputchanges(const PlayerInput &now, const PlayerInput &base, bool full, uint8_t *out) {
    uint8_t flags = 0;
    // Fields start at byte 2, because the type and flags are written last, once it is known what
    // was sent. If only turn changed, to 5, the message is 1, 4, 5.
    int n = 2;
    if (full || now.forward != base.forward) { flags |= SENDFORWARD; out[n++] = uint8_t(now.forward); }
    if (full || now.strafe != base.strafe) { flags |= SENDSTRAFE; out[n++] = uint8_t(now.strafe); }
    if (full || now.turn != base.turn) { flags |= SENDTURN; out[n++] = uint8_t(now.turn); }
    // The two halves of the buttons have a flag each, so a change in one half costs one byte, not
    // two.
    if (full || (now.buttons & 0xFF) != (base.buttons & 0xFF)) { flags |= SENDBUTTONSLOW; out[n++] = uint8_t(now.buttons); }
    if (full || (now.buttons >> 8) != (base.buttons >> 8)) { flags |= SENDBUTTONSHIGH; out[n++] = uint8_t(now.buttons >> 8); }
    out[0] = MESSAGEINPUT;
    out[1] = flags;
    return n;
}

bool applyinputchanges(const uint8_t *message, int length, PlayerInput *input) {
    if (!message || length < 2 || !input) return false;
    ByteReader in(message, size_t(length));
    uint8_t type = 0, flags = 0;
    in.u8(type);
    in.u8(flags);
    if (type != MESSAGEINPUT) return false;
    // Fields are read into a copy, and input is written only after the reader reports no failure.
    // A message cut short thus leaves no half-applied controls.
    PlayerInput next = *input;
    uint8_t b = 0;
    // The cast restores the sign lost in sending: byte 255 becomes -1 again.
    if ((flags & SENDFORWARD) && in.u8(b)) next.forward = int8_t(b);
    if ((flags & SENDSTRAFE) && in.u8(b)) next.strafe = int8_t(b);
    if ((flags & SENDTURN) && in.u8(b)) next.turn = int8_t(b);
    if ((flags & SENDBUTTONSLOW) && in.u8(b)) next.buttons = uint16_t((next.buttons & 0xFF00) | b);
    if ((flags & SENDBUTTONSHIGH) && in.u8(b)) next.buttons = uint16_t((next.buttons & 0x00FF) | b << 8);
    if (!in.ok()) return false;
    *input = next;
    return true;
}

int encodetick(const PlayerInput *latest, PlayerInput *base, bool full, const uint8_t *seeds, int seedcount,
               int *seedstaken, uint8_t out[MAXMESSAGE]) {
    int nibblebytes = nibblebytecount();
    // The nibble bytes must start at zero, because each player's nibble is ORed in below.
    std::memset(out, 0, size_t(1 + nibblebytes));
    out[0] = MESSAGETICK;
    int n = 1 + nibblebytes;
    int k = 0;
    // k counts places in the chain and e is the player's number. The nibbles go by k, so both ends
    // must walk the players in the same order.
    forplayers([&](int e) {
        if (k >= 2 * nibblebytes) return;
        const PlayerInput &now = latest[e];
        PlayerInput &was = base[e];
        uint8_t nibble = 0;
        if (full || now.forward != was.forward) { nibble |= TICKFORWARD; out[n++] = uint8_t(now.forward); }
        if (full || now.strafe != was.strafe) { nibble |= TICKSTRAFE; out[n++] = uint8_t(now.strafe); }
        if (full || now.turn != was.turn) { nibble |= TICKTURN; out[n++] = uint8_t(now.turn); }
        if (full || now.buttons != was.buttons) {
            nibble |= TICKBUTTONS;
            out[n++] = uint8_t(now.buttons);
            out[n++] = uint8_t(now.buttons >> 8);
        }
        // Even places take the low half and odd ones the high half: place 3 goes into the high
        // half of out[2].
        out[1 + (k >> 1)] |= uint8_t((k & 1) ? nibble << 4 : nibble);
        // The base moves on to what was just sent, so the next tick's differences fit a receiver
        // that has applied this one. A tick that is encoded but not delivered breaks that match.
        was = now;
        k++;
    });
    // 16 players of changed fields take at most 89 bytes; the seed bytes
    // that do not fit wait for the next tick.
    int room = MAXMESSAGE - n;
    int take = seedcount < room ? seedcount : room;
    if (take < 0) take = 0;
    if (take) std::memcpy(out + n, seeds, size_t(take));
    *seedstaken = take;
    return n + take;
}

bool decodetick(const uint8_t *message, int length, PlayerInput *latest, uint8_t *seeds, int *seedcount) {
    // The upper limit on length also bounds the seed bytes copied below, which is why a seeds
    // buffer of MAXMESSAGE bytes is enough.
    if (!message || length < 1 || length > MAXMESSAGE || !latest || !seeds || !seedcount) return false;
    ByteReader in(message, size_t(length));
    uint8_t type = 0;
    in.u8(type);
    int nibblebytes = nibblebytecount();
    const uint8_t *nibbles = in.view(size_t(nibblebytes));
    if (type != MESSAGETICK || !nibbles) return false;
    PlayerInput next[MAXPLAYERS];
    std::memcpy(next, latest, sizeof next);
    int k = 0;
    forplayers([&](int e) {
        if (k >= 2 * nibblebytes) return;
        uint8_t nibble = uint8_t((k & 1) ? nibbles[k >> 1] >> 4 : nibbles[k >> 1] & 15);
        uint8_t b = 0, high = 0;
        if ((nibble & TICKFORWARD) && in.u8(b)) next[e].forward = int8_t(b);
        if ((nibble & TICKSTRAFE) && in.u8(b)) next[e].strafe = int8_t(b);
        if ((nibble & TICKTURN) && in.u8(b)) next[e].turn = int8_t(b);
        if ((nibble & TICKBUTTONS) && in.u8(b) && in.u8(high)) next[e].buttons = uint16_t(b | high << 8);
        k++;
    });
    if (!in.ok()) return false;
    // The message carries no seed count: whatever follows the last field is seeds. A wrong player
    // count or field size would therefore turn fields into seeds or the reverse.
    int count = int(in.remaining());
    in.bytes(seeds, size_t(count));
    *seedcount = count;
    std::memcpy(latest, next, sizeof next);
    return true;
}

int handoverrequest(const PlayerInput *inputs, int master) {
    int asking = -1, count = 0;
    forplayers([&](int p) {
        if (inputs[p].buttons & BUTTONMASTER) {
            asking = p;
            count++;
        }
    });
    // Two or more askers in the same tick cancel each other, and the master's own request counts
    // as one of them. The answer is then -1.
    return count == 1 && asking != master ? asking : -1;
}
