// Reading the readable sources: numbered lines of words, '#' at the start
// of a word opens a comment, and every error names the file and the line.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct SourceLine {
    int number = 0;
    std::vector<std::string> words;
};

// Splits text into lines of whitespace-separated words; comment-only and
// blank lines are dropped, line numbers count from 1.
std::vector<SourceLine> splitsource(const std::string &text);

bool readtextfile(const std::string &path, std::string &text, std::string &error);

// A decimal (or 0x hexadecimal) integer, signed or not, in [lo, hi]; false
// for anything else. A leading zero does not make it octal.
bool parseint(const std::string &word, int64_t lo, int64_t hi, int32_t &out);

// "file:line: message"
std::string sourceerror(const std::string &file, int line, const std::string &message);

