/*
 * Loads a source file, cuts it into numbered lines of words and converts single words to integers.
 * Parsers take the lines from the splitter, pass number words to the integer reader and use the
 * kept line number to build their error messages.
 */
#include "sourcetext.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

// Lines without words are counted but not returned, so callers may read words[0] unchecked. Commas
// separate words just as blanks do.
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
    // The last line may end without a newline, so its word and line are closed here.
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
    // fread returns 0 both at the end and on an error; only ferror tells them apart, and it must
    // be asked before fclose.
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) { error = path + ": read error"; return false; }
    for (char c : text)
        if (c == '\0') { error = path + ": holds a NUL byte, not a text file"; return false; }
    return true;
}

// Writes out only on success. The result is narrowed to 32 bits, so lo and hi must lie within that
// range.
bool parseint(const std::string &word, int64_t lo, int64_t hi, int32_t &out) {
    if (word.empty() || word.size() > 24) return false;
    // The base is settled here, after any sign, because strtoll's own
    // choice reads a leading zero as octal ("-010" would be -8, "08" refused).
    size_t digit = word[0] == '-' || word[0] == '+' ? 1 : 0;
    int base = 10;
    if (word.size() > digit + 1 && word[digit] == '0' && (word[digit + 1] == 'x' || word[digit + 1] == 'X'))
        base = 16, digit += 2;
    // strtoll would also pass over blanks before the digits.
    if (digit >= word.size()) return false;
    // The cast matters because isdigit and isxdigit are undefined for negative char values.
    unsigned char first = static_cast<unsigned char>(word[digit]);
    if (!(base == 16 ? std::isxdigit(first) : std::isdigit(first))) return false;
    const char *s = word.c_str();
    char *end = nullptr;
    // strtoll sets errno on overflow but does not reset it on success, so an older error would
    // otherwise refuse a good number.
    errno = 0;
    long long v = std::strtoll(s, &end, base);
    if (errno != 0 || *end != '\0') return false;
    if (v < lo || v > hi) return false;
    out = int32_t(v);
    return true;
}

std::string sourceerror(const std::string &file, int line, const std::string &message) {
    return file + ":" + std::to_string(line) + ": " + message;
}
