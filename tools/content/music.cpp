/*
 * Renders a song written as text into mono samples and encodes samples as Ogg Vorbis. rendersong
 * first collects tracks and notes from all lines, then mixes one voice per note, so tempo and
 * track settings apply to the whole song wherever they stand. The mix is folded into a loop and
 * limited. encodeogg then feeds the samples to the encoder in chunks and gathers the finished
 * pages in memory.
 */
#include "music.h"

#include <cmath>
#include <cstring>
#include <map>

#include <vorbis/vorbisenc.h>

#include "sourcetext.h"
#include "synth.h"

namespace {

struct Track {
    Shape shape = Shape::square;
    int32_t volume = 30;
};

// "C4", "F#3", "Bb2" -> Hz; 0 for anything else.
double notefrequency(const std::string &name) {
    // Semitones above C, because an octave starts at C: A is 9 and B is 11.
    static const int semitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return 0;
    int n = semitone[name[0] - 'A'];
    size_t i = 1;
    if (name[i] == '#') n++, i++;
    else if (name[i] == 'b') n--, i++;
    // Exactly one digit must be left. The length test comes first, so "C#" is refused before a
    // character past its end is looked at.
    if (i + 1 != name.size() || name[i] < '0' || name[i] > '8') return 0;
    int octave = name[i] - '0';
    // A4 gives 5 * 12 + 9 = 69, hence 440 Hz; C4 gives 60, about 261.6 Hz. Flats may cross the
    // octave: Cb4 is 59, the same as B3.
    int midi = (octave + 1) * 12 + n;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

}  // namespace

// tempo <bpm>, steps <per beat>, length <steps>, track <name> <shape> <vol>,
// seq <track> <first step> <note | - | => ...  ('-' rest, '=' hold)
bool rendersong(const std::string &file, const std::string &text, std::vector<float> &out, std::string &error) {
    int32_t tempo = 120, steps = 2, length = 0;
    std::map<std::string, Track> tracks;
    struct Note { std::string track; int32_t step, duration; double freq; int line; };
    std::vector<Note> notes;
    for (const SourceLine &line : splitsource(text)) {
        const auto &w = line.words;
        auto fail = [&](const std::string &message) {
            error = sourceerror(file, line.number, message);
            return false;
        };
        if (w[0] == "tempo" || w[0] == "steps" || w[0] == "length") {
            int32_t v;
            // Zero is refused because tempo and steps are divisors later on.
            if (w.size() != 2 || !parseint(w[1], 1, 100000, v)) return fail(w[0] + " needs a positive number");
            (w[0] == "tempo" ? tempo : w[0] == "steps" ? steps : length) = v;
        } else if (w[0] == "track") {
            Track t;
            if (w.size() != 4 || !parseshape(w[2], t.shape) || !parseint(w[3], 0, 100, t.volume))
                return fail("expected: track <name> <shape> <volume 0..100>");
            // Notes keep the track's name, not its settings, so a later line for the same name
            // changes its earlier notes too.
            tracks[w[1]] = t;
        } else if (w[0] == "seq") {
            int32_t step;
            if (w.size() < 4 || !tracks.count(w[1]) || !parseint(w[2], 0, 100000, step))
                return fail("expected: seq <known track> <first step> <notes...>");
            // The step moves on for rests and holds as well. "seq lead 8 C4 = - E4" gives C4 at
            // step 8 lasting 2 steps, a rest at 10 and E4 at 11.
            for (size_t i = 3; i < w.size(); i++, step++) {
                if (w[i] == "-") continue;
                if (w[i] == "=") {
                    // Only the last note read can be held, and only if it ends right at this step.
                    // A hold may open a new seq line that carries on where the track's last one
                    // stopped, but not follow a rest.
                    if (notes.empty() || notes.back().track != w[1] || notes.back().step + notes.back().duration != step)
                        return fail("'=' holds nothing");
                    notes.back().duration++;
                    continue;
                }
                double f = notefrequency(w[i]);
                if (f <= 0) return fail("'" + w[i] + "' is not a note (like C4, F#3, Bb2), '-' or '='");
                notes.push_back({w[1], step, 1, f, line.number});
            }
        } else {
            return fail("unknown line '" + w[0] + "' (tempo, steps, length, track, seq)");
        }
    }
    if (length <= 0) {
        error = file + ": no 'length' line";
        return false;
    }
    // Tempo 120 with 2 steps per beat gives 60000 / 120 / 2 = 250 ms per step.
    double stepms = 60000.0 / tempo / steps;
    size_t total = size_t(std::llround(length * stepms * MUSICRATE / 1000.0));
    if (total == 0 || total > size_t(MUSICRATE) * 600) {
        error = file + ": the song must last between one sample and ten minutes";
        return false;
    }
    // Render with a tail, then fold the tail onto the start: the last notes'
    // release sounds over the first beat, so the loop has no seam.
    std::vector<float> mix(total * 2, 0.0f);
    for (const Note &n : notes) {
        // Just the first step is checked; a held note may run past the end, and what lies there is
        // folded back.
        if (n.step >= length) {
            error = sourceerror(file, n.line, "note at step " + std::to_string(n.step) + " is beyond the length");
            return false;
        }
        const Track &t = tracks[n.track];
        Voice v;
        v.shape = t.shape;
        v.startms = int32_t(std::lround(n.step * stepms));
        // Each note sounds half a step longer than written: at 250 ms per step, one step from 0
        // lasts until 375 ms and overlaps its successor.
        v.endms = int32_t(std::lround((n.step + n.duration) * stepms + stepms * 0.5));
        v.freq0 = v.freq1 = int32_t(std::lround(n.freq));
        v.vol0 = t.volume;
        v.vol1 = t.volume / 4;
        // Derived from the source position, so the same text gives each voice the same seed in
        // every build.
        v.seed = uint32_t(n.line * 977 + n.step);
        rendervoice(v, MUSICRATE, mix);
    }
    out.assign(mix.begin(), mix.begin() + long(total));
    for (size_t i = total; i < mix.size(); i++) out[i - total] += mix[i];
    // Comes after the fold, since adding the tail can raise the sum again.
    for (float &s : out) s = std::tanh(s);  // soft limit instead of clipping
    return true;
}

// The three header packets go out first and are flushed, so that audio starts on a page of its own
// as Ogg Vorbis requires.
bool encodeogg(const std::vector<float> &samples, int rate, Bytes &out, std::string &error) {
    out.clear();
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 1, rate, 0.3f) != 0) {
        vorbis_info_clear(&info);
        error = "neatsong.ogg: the encoder refused its settings";
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "TITLE", "neat song");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x51554c4c);  // fixed serial: the same bytes every build
    ogg_page page;
    ogg_packet packet, commentpacket, codepacket;
    // Copies at once, because a page points into the stream's own memory, which later calls may
    // reuse.
    auto writepage = [&] {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    vorbis_analysis_headerout(&dsp, &comment, &packet, &commentpacket, &codepacket);
    ogg_stream_packetin(&stream, &packet);
    ogg_stream_packetin(&stream, &commentpacket);
    ogg_stream_packetin(&stream, &codepacket);
    while (ogg_stream_flush(&stream, &page)) writepage();

    const size_t chunk = 4096;
    size_t at = 0;
    bool eos = false;
    while (!eos) {
        size_t n = samples.size() - at < chunk ? samples.size() - at : chunk;
        // Writing zero samples tells the encoder that the input has ended. It then releases its
        // last blocks, and the page marked as the end of the stream stops the loop.
        if (n == 0) vorbis_analysis_wrote(&dsp, 0);
        else {
            float **buffer = vorbis_analysis_buffer(&dsp, int(n));
            std::memcpy(buffer[0], samples.data() + at, n * sizeof(float));
            vorbis_analysis_wrote(&dsp, int(n));
            at += n;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            // No packet is taken here, because the bitrate manager hands the packets out below.
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page)) {
                    writepage();
                    if (ogg_page_eos(&page)) eos = true;
                }
            }
        }
    }
    // The info is cleared last, since the encoder state refers to it.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return true;
}
