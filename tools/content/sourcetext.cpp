#include "sourcetext.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

std::vector<SourceLine> splitsource(const std::string &text) {
    std::vector<SourceLine> lines;
    SourceLine current;
    current.number = 1;
    std::string word;
    bool comment = false;
    auto endword = [&] {
        if (!word.empty()) current.words.push_back(word);
        word.clear();
    };
    for (char c : text) {
        if (c == '\n') {
            endword();
            if (!current.words.empty()) lines.push_back(current);
            current.words.clear();
            current.number++;
            comment = false;
            continue;
        }
        if (comment) continue;
        // '#' opens a comment where a word would start, so "G#4" is a word.
        if (c == '#' && word.empty()) { comment = true; continue; }
        if (c == ' ' || c == '\t' || c == '\r' || c == ',') { endword(); continue; }
        word.push_back(c);
    }
    endword();
    if (!current.words.empty()) lines.push_back(current);
    return lines;
}

bool readtextfile(const std::string &path, std::string &text, std::string &error) {
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) { error = path + ": cannot be opened"; return false; }
    text.clear();
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        text.append(buffer, got);
        if (text.size() > (64u << 20)) { std::fclose(f); error = path + ": larger than 64 MB"; return false; }
    }
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) { error = path + ": read error"; return false; }
    for (char c : text)
        if (c == '\0') { error = path + ": holds a NUL byte, not a text file"; return false; }
    return true;
}

bool parseint(const std::string &word, int64_t lo, int64_t hi, int32_t &out) {
    if (word.empty() || word.size() > 24) return false;
    const char *s = word.c_str();
    char *end = nullptr;
    errno = 0;
    long long v = std::strtoll(s, &end, 0);
    if (errno != 0 || end == s || *end != '\0') return false;
    // A leading zero must not make a decimal-looking word octal.
    if (word.size() > 1 && word[0] == '0' && word[1] != 'x' && word[1] != 'X') {
        v = std::strtoll(s, &end, 10);
        if (*end != '\0') return false;
    }
    if (v < lo || v > hi) return false;
    out = int32_t(v);
    return true;
}

std::string sourceerror(const std::string &file, int line, const std::string &message) {
    return file + ":" + std::to_string(line) + ": " + message;
}
