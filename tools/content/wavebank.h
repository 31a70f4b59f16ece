// "WAVES.QWV": the game's sounds, synthesised from data/sounds.txt.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "bytewriter.h"
#include "sound.h"


struct Wave {
    std::string name;  // at most 16 characters
    std::vector<uint8_t> samples;
    int32_t loopstart = 0, looplength = 0;  // in samples; 0 length: no loop
};

// wave <name> <length ms> [loop <start ms> <length ms>], then voice lines.
bool parsesounds(const std::string &file, const std::string &text, std::vector<Wave> &out, std::string &error);
Bytes writewavebank(const std::vector<Wave> &waves);
