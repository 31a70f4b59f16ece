/*
 * Turns the text of a sound list into 8-bit waves and packs them into one bank. parsesounds goes
 * through the lines once: a wave line opens a new wave, and the voice lines after it are checked
 * by parsevoice and rendered into one shared float mix. That mix becomes samples only when the
 * next wave line or the end of the text closes the wave, so the order of lines matters. A bad line
 * ends the parse with an error and leaves in out what was gathered so far.
 */
#include "wavebank.h"

#include "sourcetext.h"
#include "synth.h"

namespace {

// <shape> <start ms> <end ms> freq <f0> <f1> vol <v0> <v1>
bool parsevoice(const std::string &file, const SourceLine &line, int32_t lengthms, Voice &v, std::string &error) {
    const auto &w = line.words;
    if (w.size() != 9 || w[3] != "freq" || w[6] != "vol") {
        error = sourceerror(file, line.number, "expected: <shape> <start ms> <end ms> freq <from> <to> vol <from> <to>");
        return false;
    }
    if (!parseshape(w[0], v.shape)) {
        error = sourceerror(file, line.number, "unknown shape '" + w[0] + "' (sine, square, saw, triangle, noise)");
        return false;
    }
    // The end takes the start just read as its lower bound, so the start has to be parsed first;
    // the || keeps that order.
    if (!parseint(w[1], 0, lengthms, v.startms) || !parseint(w[2], v.startms, lengthms, v.endms)) {
        error = sourceerror(file, line.number, "voice times must lie within the wave, start before end");
        return false;
    }
    if (!parseint(w[4], 1, 20000, v.freq0) || !parseint(w[5], 1, 20000, v.freq1)) {
        error = sourceerror(file, line.number, "frequencies must be 1..20000 Hz");
        return false;
    }
    if (!parseint(w[7], 0, 100, v.vol0) || !parseint(w[8], 0, 100, v.vol1)) {
        error = sourceerror(file, line.number, "volumes must be 0..100 percent");
        return false;
    }
    // Seeding from the line number keeps builds repeatable, but moving a voice to another line
    // changes its seed.
    v.seed = uint32_t(line.number);
    return true;
}

}  // namespace

bool parsesounds(const std::string &file, const std::string &text, std::vector<Wave> &out, std::string &error) {
    out.clear();
    constexpr int64_t MAXBANKSAMPLES = 16 << 20;
    int64_t samples = 0;
    std::vector<float> mix;
    int32_t lengthms = 0;
    // Closes the wave at the back of out. It must run before a new wave line resets mix and pushes
    // its own entry, or the earlier wave would lose its sound; on the first wave line out is empty
    // and nothing happens.
    auto finish = [&] {
        if (!out.empty()) out.back().samples = toeightbit(mix);
    };
    for (const SourceLine &line : splitsource(text)) {
        const auto &w = line.words;
        if (w[0] == "wave") {
            finish();
            Wave wave;
            if ((w.size() != 3 && w.size() != 6) || (w.size() == 6 && w[3] != "loop")) {
                error = sourceerror(file, line.number, "expected: wave <name> <length ms> [loop <start ms> <length ms>]");
                return false;
            }
            if (w[1].empty() || w[1].size() > 16) {
                error = sourceerror(file, line.number, "wave names have 1..16 characters");
                return false;
            }
            for (const Wave &other : out)
                if (other.name == w[1]) {
                    error = sourceerror(file, line.number, "wave " + w[1] + " is defined twice");
                    return false;
                }
            if (!parseint(w[2], 1, 60000, lengthms)) {
                error = sourceerror(file, line.number, "length must be 1..60000 ms");
                return false;
            }
            wave.name = w[1];
            if (w.size() == 6) {
                int32_t start, length;
                // The length is bounded by what the start leaves over: in a wave of 1000 ms, a
                // loop starting at 400 may last at most 600.
                if (!parseint(w[4], 0, lengthms - 1, start) || !parseint(w[5], 1, lengthms - start, length)) {
                    error = sourceerror(file, line.number, "the loop must lie inside the wave");
                    return false;
                }
                // Both values round down, so their sum cannot pass the sample count of the wave,
                // which is rounded down from the whole length.
                wave.loopstart = int32_t(int64_t(start) * WAVERATE / 1000);
                wave.looplength = int32_t(int64_t(length) * WAVERATE / 1000);
            }
            // Counted before mix is allocated, in 64 bits so that the product cannot overflow.
            samples += int64_t(lengthms) * WAVERATE / 1000;
            if (samples > MAXBANKSAMPLES) {
                error = sourceerror(file, line.number, "the waves so far hold more than 16 MB of samples");
                return false;
            }
            mix.assign(size_t(int64_t(lengthms) * WAVERATE / 1000), 0.0f);
            out.push_back(wave);
            continue;
        }
        if (out.empty()) {
            error = sourceerror(file, line.number, "a voice before any 'wave' line");
            return false;
        }
        Voice v;
        if (!parsevoice(file, line, lengthms, v, error)) return false;
        rendervoice(v, WAVERATE, mix);
    }
    finish();
    if (out.size() > size_t(MAXWAVES)) {
        error = file + ": more than 256 waves";
        return false;
    }
    return true;
}

// Layout: a zero and the wave count, one 32-byte record per wave, then all samples in the same
// order. No offsets are stored, so a reader has to add up the lengths; with 3 waves the samples
// start at 8 + 3 * 32 = 104.
Bytes writewavebank(const std::vector<Wave> &waves) {
    Bytes out;
    ByteWriter w(out);
    w.s32(0);
    w.s32(int32_t(waves.size()));
    for (const Wave &wave : waves) {
        w.name(wave.name, 16);
        w.s32(int32_t(wave.samples.size()));
        w.s32(wave.loopstart);
        w.s32(wave.looplength);
        w.s32(0);
    }
    for (const Wave &wave : waves) w.bytes(wave.samples.data(), wave.samples.size());
    return out;
}
