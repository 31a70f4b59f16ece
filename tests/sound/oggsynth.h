// Writes a small Ogg Vorbis stream for the music tests when the built game
// data is not there. The encoder is looked up at run time: the program links
// only the decoder.
#pragma once
#include <dlfcn.h>
#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>
#include <cmath>
#include <cstdint>
#include <vector>

namespace oggsynth {

// Encodes a mono signal, given as a function, into Ogg Vorbis bytes. encode opens the libraries
// and has find resolve the entry points, then writes three header packets, feeds the samples in
// chunks, and moves the results from analysis block to packet to page, with emit appending
// finished pages to out. If a symbol is missing it returns false before touching out, which lets a
// test skip. Because it appends, repeated calls with different serials build a chained stream.
template <typename F> bool find(void *library, const char *name, F *&out) {
    void *p = library ? dlsym(library, name) : nullptr;
    // The fallback also finds symbols the process has already loaded, so a failed dlopen is not
    // yet fatal.
    if (!p) p = dlsym(RTLD_DEFAULT, name);
    out = reinterpret_cast<F *>(p);
    return out != nullptr;
}

// One channel at `rate`: `frames` samples of sample(i) in -1..1, appended
// to out as a logical stream of the given serial number.
template <typename Sample>
bool encode(int32_t rate, int32_t frames, Sample sample, std::vector<uint8_t> &out, int serial = 1) {
    void *enc = dlopen("libvorbisenc.so.2", RTLD_NOW | RTLD_GLOBAL);
    void *vorbis = dlopen("libvorbis.so.0", RTLD_NOW | RTLD_GLOBAL);
    void *ogg = dlopen("libogg.so.0", RTLD_NOW | RTLD_GLOBAL);
    // decltype takes only the type from the header and evaluates nothing, so these declarations
    // create no link-time reference to the encoder.
    decltype(&vorbis_info_init) info_init;
    decltype(&vorbis_encode_init_vbr) init_vbr;
    decltype(&vorbis_comment_init) comment_init;
    decltype(&vorbis_analysis_init) analysis_init;
    decltype(&vorbis_block_init) block_init;
    decltype(&vorbis_analysis_headerout) headerout;
    decltype(&vorbis_analysis_buffer) abuffer;
    decltype(&vorbis_analysis_wrote) wrote;
    decltype(&vorbis_analysis_blockout) blockout;
    decltype(&vorbis_analysis) analysis;
    decltype(&vorbis_bitrate_addblock) addblock;
    decltype(&vorbis_bitrate_flushpacket) flushpacket;
    decltype(&vorbis_block_clear) block_clear;
    decltype(&vorbis_dsp_clear) dsp_clear;
    decltype(&vorbis_comment_clear) comment_clear;
    decltype(&vorbis_info_clear) info_clear;
    decltype(&ogg_stream_init) stream_init;
    decltype(&ogg_stream_packetin) packetin;
    decltype(&ogg_stream_flush) flush;
    decltype(&ogg_stream_pageout) pageout;
    decltype(&ogg_page_eos) page_eos;
    decltype(&ogg_stream_clear) stream_clear;
    // The chain stops at the first missing symbol and leaves later pointers unset, so none may be
    // called unless ok is true.
    bool ok = find(vorbis, "vorbis_info_init", info_init) && find(enc, "vorbis_encode_init_vbr", init_vbr) &&
              find(vorbis, "vorbis_comment_init", comment_init) && find(vorbis, "vorbis_analysis_init", analysis_init) &&
              find(vorbis, "vorbis_block_init", block_init) && find(vorbis, "vorbis_analysis_headerout", headerout) &&
              find(vorbis, "vorbis_analysis_buffer", abuffer) && find(vorbis, "vorbis_analysis_wrote", wrote) &&
              find(vorbis, "vorbis_analysis_blockout", blockout) && find(vorbis, "vorbis_analysis", analysis) &&
              find(vorbis, "vorbis_bitrate_addblock", addblock) &&
              find(vorbis, "vorbis_bitrate_flushpacket", flushpacket) && find(vorbis, "vorbis_block_clear", block_clear) &&
              find(vorbis, "vorbis_dsp_clear", dsp_clear) && find(vorbis, "vorbis_comment_clear", comment_clear) &&
              find(vorbis, "vorbis_info_clear", info_clear) && find(ogg, "ogg_stream_init", stream_init) &&
              find(ogg, "ogg_stream_packetin", packetin) && find(ogg, "ogg_stream_flush", flush) &&
              find(ogg, "ogg_stream_pageout", pageout) && find(ogg, "ogg_page_eos", page_eos) &&
              find(ogg, "ogg_stream_clear", stream_clear);
    if (!ok) return false;

    vorbis_info vi;
    info_init(&vi);
    if (init_vbr(&vi, 1, rate, 0.6f) != 0) return false;
    vorbis_comment vc;
    comment_init(&vc);
    vorbis_dsp_state vd;
    analysis_init(&vd, &vi);
    vorbis_block vb;
    block_init(&vd, &vb);
    ogg_stream_state os;
    stream_init(&os, serial);
    ogg_packet header, comment, code;
    headerout(&vd, &vc, &header, &comment, &code);
    packetin(&os, &header);
    packetin(&os, &comment);
    packetin(&os, &code);
    ogg_page page;
    // A page points into memory owned by the stream state, so its bytes must be copied before the
    // next call on os.
    auto emit = [&](const ogg_page &p) {
        out.insert(out.end(), p.header, p.header + p.header_len);
        out.insert(out.end(), p.body, p.body + p.body_len);
    };
    while (flush(&os, &page)) emit(page);
    // The headers were flushed first because Vorbis requires audio to begin on a fresh page.
    bool eos = false;
    int32_t done = 0;
    while (!eos) {
        // 800 frames go in as one chunk, then n is 0 and the end is signalled; 44100 take 43 full
        // chunks and one of 68.
        int32_t n = frames - done < 1024 ? frames - done : 1024;
        if (n > 0) {
            float **buffer = abuffer(&vd, n);
            for (int32_t i = 0; i < n; i++) buffer[0][i] = float(sample(done + i));
            wrote(&vd, n);
            done += n;
        } else {
            // Writing zero samples tells the encoder that input has ended, so it marks the last
            // packet as end of stream.
            wrote(&vd, 0);
        }
        while (blockout(&vd, &vb) == 1) {
            // The packet argument is null because the packets come out through addblock and
            // flushpacket instead.
            analysis(&vb, nullptr);
            addblock(&vb);
            ogg_packet packet;
            while (flushpacket(&vd, &packet)) {
                packetin(&os, &packet);
                // pageout yields a page only once enough data has gathered or the stream ends, so
                // packets may wait in os for later rounds.
                while (!eos && pageout(&os, &page)) {
                    emit(page);
                    if (page_eos(&page)) eos = true;
                }
            }
        }
        if (n <= 0 && !eos) {
            while (flush(&os, &page)) {
                emit(page);
                if (page_eos(&page)) eos = true;
            }
            // Ends the loop even if no page carried the end flag.
            eos = true;
        }
    }
    stream_clear(&os);
    block_clear(&vb);
    dsp_clear(&vd);
    comment_clear(&vc);
    // vi is cleared last because vd keeps a pointer to it.
    info_clear(&vi);
    return true;
}

}  // namespace oggsynth
