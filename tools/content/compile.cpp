/*
 * Compiles the text sources of one folder into the finished data files, held in memory. Each
 * source is read into one shared buffer and parsed at once, and the first failure ends the run
 * with its message in error. Output entries are added after the last source has been read, so a
 * bad source leaves the list empty.
 */
#include "compile.h"

#include "boardsource.h"
#include "enginetables.h"
#include "music.h"
#include "palettedata.h"
#include "sourcetext.h"
#include "tileart.h"
#include "voxelmodel.h"
#include "wavebank.h"

namespace {

// Adds the folder for reading, while the parsers get the short name for their messages. It holds
// references, so it must not outlive the caller's strings.
struct Sources {
    const std::string &dir;
    std::string &error;
    bool read(const std::string &name, std::string &text) { return readtextfile(dir + "/" + name, text, error); }
};

}  // namespace

bool compileall(const std::string &datadir, std::vector<NamedFile> &files, std::string &error) {
    files.clear();
    Sources src{datadir, error};
    std::string text;

    Palette palette;
    if (!src.read("palette.txt", text) || !parsepalette("palette.txt", text, palette, error)) return false;
    // Done before the palette goes to the tiles and the file writers.
    buildpalettetables(palette);

    // 128 characters of 8 rows each; parsefont clears the array itself. The big font must be ready
    // before the tiles, whose context takes it.
    uint8_t bigfont[1024], smallfont[1024];
    if (!src.read("fonts/big.txt", text) || !parsefont("fonts/big.txt", text, 8, bigfont, error)) return false;
    if (!src.read("fonts/small.txt", text) || !parsefont("fonts/small.txt", text, 4, smallfont, error)) return false;

    TileSet tiles;
    TileContext context{palette, bigfont};
    if (!src.read("tiles.txt", text) || !parsetiles("tiles.txt", text, context, tiles, error)) return false;

    VoxelGrid player, monster;
    if (!src.read("voxels/player.txt", text) || !parsevoxels("voxels/player.txt", text, player, error)) return false;
    if (!src.read("voxels/monster.txt", text) || !parsevoxels("voxels/monster.txt", text, monster, error)) return false;

    std::vector<Wave> waves;
    if (!src.read("sounds.txt", text) || !parsesounds("sounds.txt", text, waves, error)) return false;

    std::vector<float> song;
    Bytes ogg;
    if (!src.read("song.txt", text) || !rendersong("song.txt", text, song, error)) return false;
    if (!encodeogg(song, MUSICRATE, ogg, error)) return false;

    CompiledBoard board;
    if (!src.read("nukeland.board", text) || !compileboard("nukeland.board", text, board, error)) return false;

    std::string config;
    if (!src.read("game.cfg", config)) return false;

    files.push_back({"palette.dat", writepalettefile(palette)});
    files.push_back({"tables.dat", writetablesfile(bigfont, smallfont)});
    files.push_back({"tiles000.art", writeartfile(tiles)});
    files.push_back({"voxel000.qvx", writevoxelfile(player, palette)});
    files.push_back({"voxel001.qvx", writevoxelfile(monster, palette)});
    files.push_back({"WAVES.QWV", writewavebank(waves)});
    files.push_back({"neatsong.ogg", ogg});
    files.push_back({"nukeland.map", writeboardfile(board)});
    // The player's own "game.cfg" is made from this by the game when it has
    // none, so no build ever writes over a player's settings.
    files.push_back({"default.cfg", Bytes(config.begin(), config.end())});
    // Packs the entries gathered so far, so the archive does not contain itself.
    Bytes archive;
    if (!writearchive(files, archive, error)) return false;
    files.push_back({"stuff.dat", archive});
    return true;
}
