// "neatsong.ogg": a short tune from data/song.txt, rendered so that its end
// runs straight into its start, encoded with a fixed stream serial.
#pragma once
#include <string>
#include <vector>

#include "bytewriter.h"

constexpr int MUSICRATE = 22050;

// The tune's samples, exactly one loop long (-1..1).
bool rendersong(const std::string &file, const std::string &text, std::vector<float> &out, std::string &error);
bool encodeogg(const std::vector<float> &samples, int rate, Bytes &out, std::string &error);
