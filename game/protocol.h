// The game's messages between machines: their types, the input changes
// they carry, and the sync data that travels with the ticks.
#pragma once
#include <cstdint>
#include "input.h"
#include "net.h"

constexpr uint8_t MESSAGETICK = 0;     // master -> slaves: one tick's inputs and seed bytes
constexpr uint8_t MESSAGEINPUT = 1;    // slave -> master: its newest controls
constexpr uint8_t MESSAGECHAT = 2;
constexpr uint8_t MESSAGESOUND = 3;
constexpr uint8_t MESSAGEREADY = 5;    // start-up handshake step
constexpr uint8_t MESSAGELEAVE = 255;

// Delta bases, sync data and the second local player (saved games hold them).
extern PlayerInput lastsentinput;               // what the master last got from this slave
extern PlayerInput lastbroadcast[MAXPLAYERS];   // what the slaves last got for each player
extern uint8_t seedsent;                        // next seedhistory byte the master has not sent
extern uint8_t peerseeds[256];                  // seed bytes received from the master
extern uint8_t peerseedhead;
extern uint8_t seedchecked;                     // seedhistory and peerseeds agree up to here
extern uint8_t outofsync;                       // nonzero when the last comparison differed
extern uint8_t readystate[MAXPLAYERS];          // handshake step last heard from each player
extern PlayerInput secondinput;
extern int32_t secondweapon;

// Board preparation resets these with the rest of the queue.
void resetnetgame();

// A type-1 message of the fields of now that differ from base (all of them
// when full is set); answers its length, 2 to 7.
int encodeinputchanges(const PlayerInput &now, const PlayerInput &base, bool full, uint8_t *out);
// Applies a type-1 message to input. false, with input unchanged, when the
// message is not a complete type-1 message.
bool applyinputchanges(const uint8_t *message, int length, PlayerInput *input);

// A type-0 message for the players of the chain: the fields of latest that
// differ from base (all when full), base updated, then as many of the seed
// bytes as fit. Answers the length; *seedstaken says how many seeds went.
int encodetick(const PlayerInput *latest, PlayerInput *base, bool full, const uint8_t *seeds, int seedcount,
               int *seedstaken, uint8_t out[MAXMESSAGE]);
// Applies a type-0 message to latest and copies its seed bytes (at most
// MAXMESSAGE) to seeds. false, with latest unchanged, when the fields do
// not fit the message.
bool decodetick(const uint8_t *message, int length, PlayerInput *latest, uint8_t *seeds, int *seedcount);

// The one player other than master asking for the master's place, or -1.
int handoverrequest(const PlayerInput *inputs, int master);
