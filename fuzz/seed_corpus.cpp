// Writes the seed corpora of the fuzz targets, small forged files (a few KB each), into
// <out>/<target>/ for each target: `seed_corpus fuzz/corpus` from the repository root. The seeds
// are committed; run this again when a format's writer changes.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "core/files/byte_reader.h"
#include "core/files/data_files.h"
#include "core/files/patch_data.h"
#include "forge/art_files.h"
#include "forge/data_files.h"
#include "forge/desktop_files.h"
#include "forge/skill_window_files.h"
#include "forge/font_files.h"
#include "forge/city_files.h"
#include "forge/forge.h"
#include "forge/language_files.h"
#include "forge/macro_files.h"
#include "forge/options_files.h"
#include "forge/profession_files.h"
#include "forge/spell_files.h"
#include "forge/shard_files.h"
#include "forge/speech_list_files.h"
#include "forge/table_files.h"
#include "forge/scene_land_files.h"
#include "forge/world_files.h"
#include "forge/audio_files.h"
#include "forge/movie_avi_files.h"
#include "forge/html_page_files.h"
#include "forge/movie_encoder_dct.h"
#include "forge/movie_encoder_palette.h"
#include "forge/movie_sections.h"
#include "net/translation_sock.h"
#include "testshard/huffman_encoder.h"
#include "testshard/login_replies.h"
#include "testshard/popup_help.h"
#include "testshard/shard_speech.h"
#include "testshard/shard_dialogs.h"
#include "forge/movie_encoder_sound.h"
#include "forge/movie_files.h"
#include "forge/movie_sections.h"

namespace {

bool g_ok = true;

void Put(const std::string& out, const std::string& target, const std::string& name,
         const std::vector<uint8_t>& bytes) {
    std::string err;
    if (!forge::WriteFile(out + "/" + target + "/" + name, bytes, &err)) {
        std::fprintf(stderr, "seed_corpus: %s\n", err.c_str());
        g_ok = false;
    }
}

std::vector<uint8_t> Text(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

std::vector<uint8_t> Prefixed(uint8_t first, const std::vector<uint8_t>& rest) {
    std::vector<uint8_t> v{first};
    v.insert(v.end(), rest.begin(), rest.end());
    return v;
}

std::vector<uint8_t> Fill(uint32_t id, uint32_t size) {
    std::vector<uint8_t> v(size);
    for (uint32_t i = 0; i < size; ++i) v[i] = static_cast<uint8_t>(id * 31 + i);
    return v;
}

// The data-cache target's input: flags (bit 0: CD layout, bit 1: the rest is "verdata.mul"),
// the split of index and data file (16 bits, big-endian), then the bytes.
std::vector<uint8_t> CacheInput(uint8_t flags, const std::vector<uint8_t>& index, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> v{flags, static_cast<uint8_t>(index.size() >> 8), static_cast<uint8_t>(index.size())};
    v.insert(v.end(), index.begin(), index.end());
    v.insert(v.end(), data.begin(), data.end());
    return v;
}

void DataCacheSeeds(const std::string& out) {
    const std::string t = "data_cache";
    std::vector<forge::IndexedItem> gumps;
    for (uint32_t id : {0u, 1u, 2u, 3u, 17u, 40u}) gumps.push_back({id, Fill(id, 64 + id * 4), (8u << 16) | 8u});
    std::vector<uint8_t> index, data;
    forge::BuildIndexed(64, gumps, index, data);
    Put(out, t, "gumps-installed", CacheInput(0, index, data));
    Put(out, t, "gumps-on-cd", CacheInput(1, index, data));
    // Records that point outside the data, overlap, or have the sign bits set.
    std::vector<uint8_t> odd = index;
    ByteWriter w(odd.data() + 12 * 5, 36);
    w.u32le(static_cast<uint32_t>(data.size()) - 4), w.u32le(64), w.u32le(0);
    w.u32le(0x80000000u), w.u32le(8), w.u32le(0);
    w.u32le(0), w.u32le(0xFFFFFFF0u), w.u32le(0);
    Put(out, t, "gumps-odd-records", CacheInput(1, odd, data));

    std::vector<forge::VersionEntry> v = {
        {DataFile::GumpArt, 3, Fill(9, 40), 7},
        {DataFile::GumpArt, 3, Fill(10, 20), 8},
        {DataFile::Art, 2, {}, 0},
        {DataFile::Map0, 5, Fill(11, DataFile::kMapBlockSize), 0},
        {DataFile::GumpIdx, 0, Fill(12, 12), 0},
        {VersionData::kTileData, 511, std::vector<uint8_t>(4 + 32 * 26, 1), 0},
        {VersionData::kTileData, 1023, std::vector<uint8_t>(4 + 32 * 37, 2), 0},
        {VersionData::kAnimData, 3, std::vector<uint8_t>(4 + 8 * 68, 3), 0},
        {VersionData::kHues, 2, std::vector<uint8_t>(4 + 8 * 88, 4), 0},
        {VersionData::kFonts, 1, std::vector<uint8_t>(64, 1), 0},
    };
    const std::vector<uint8_t> verdata = forge::BuildVersionFile(v);
    Put(out, t, "verdata-installed", CacheInput(2, {}, verdata));
    Put(out, t, "verdata-on-cd", CacheInput(3, {}, verdata));
}

// The art target's input: a selector byte (bit 0 gump art, the rest the place), for gump art the
// width and height (16-bit little-endian), then the item.
void ArtSeeds(const std::string& out) {
    const std::string t = "art";
    for (const forge::IndexedItem& it : forge::ArtItems()) {
        if (it.id != forge::kItemArtFirst && it.id != forge::kDemoItemArts[1] && it.id != forge::kCursorArtFirst)
            continue;
        Put(out, t, "art-" + std::to_string(it.id), Prefixed(0x32, it.bytes));
    }
    for (const forge::IndexedItem& it : forge::GumpItems()) {
        if (it.id != forge::kDemoFrameFirst && it.id != forge::kDemoFrameFirst + 1 && it.id != forge::kGumpIds[0])
            continue;
        std::vector<uint8_t> v{0x33, uint8_t(it.extra >> 16), uint8_t(it.extra >> 24), uint8_t(it.extra),
                               uint8_t(it.extra >> 8)};
        v.insert(v.end(), it.bytes.begin(), it.bytes.end());
        Put(out, t, "gump-" + std::to_string(it.id), v);
    }
}

// The cursor-art target's input: x, y (signed bytes) and a ring start (16-bit), then the art: an
// arrow, the 33-wide pointer art and an art without marker, placed inside and at the edges.
void CursorArtSeeds(const std::string& out) {
    const std::string t = "cursor_art";
    const uint32_t ids[] = {forge::kCursorArtFirst, forge::kCursorWideArts[0], forge::kCursorUnmarkedArts[0]};
    const uint8_t places[][4] = {{4, 3, 0, 0}, {40, 30, 17, 1}, {0xF0, 0xF8, 0x40, 0}};
    for (size_t i = 0; i < 3; ++i) {
        std::vector<uint8_t> v(places[i], places[i] + 4);
        const std::vector<uint8_t> art = forge::ForgedArt(ids[i]);
        v.insert(v.end(), art.begin(), art.end());
        Put(out, t, "cursor-" + std::to_string(ids[i]), v);
    }
}

void ConfigSeeds(const std::string& out) {
    const std::string t = "config";
    Put(out, t, "default", Text(forge::DefaultConfigText()));
    Put(out, t, "forms",
        Text("; comment\nSoundVol=\t12\nUserLanguageCodeString= deu\nLoginServer=127.0.0.1,2593\n"
             "LoginServer=login.example.net,7775\nBackupLoginServer=10.0.0.1,7776\nFileManagerAddSearchPath=extra\\\n"
             "GamePlayWindowSize=800x600\nHdUsage=max\nCacheSize=4\nUseVerData=1\r\nMusicVol=300\nnovalue\n=x\n"));
}

// The macros target's input: the key-name text's length (16 bits, big-endian), the key names, then
// the macro text.
std::vector<uint8_t> MacroInput(const std::string& keyNames, const std::string& macros) {
    std::vector<uint8_t> v{static_cast<uint8_t>(keyNames.size() >> 8), static_cast<uint8_t>(keyNames.size())};
    v.insert(v.end(), keyNames.begin(), keyNames.end());
    v.insert(v.end(), macros.begin(), macros.end());
    return v;
}

void MacroSeeds(const std::string& out) {
    const std::string t = "macros";
    const std::vector<forge::RawMacro> macros = {
        {"F1 0 0 0", {"Say hail  friend", "Bow", "Delay 3", "WaitForTarg", "LastTarget"}},
        {"Num 5 0 1 0", {"Walk NE", "Open Backpack", "Arm/Disarm LeftHand", "UseSkill Hiding"}},
        {"0 1", {"Salute"}},
        {"Nokey 1 1 1", {"Yell x"}},
    };
    Put(out, t, "lf", MacroInput(forge::KeyNamesText(), forge::MacroFileText(macros)));
    Put(out, t, "crlf", MacroInput("", forge::MacroFileText(macros, "\r\n")));
    Put(out, t, "cr", MacroInput("F1\nF2\n", forge::MacroFileText(macros, "\r") + "F3 0 0 0"));
}

void IffSeeds(const std::string& out) {
    Put(out, "iff", "langcode", forge::LanguageCodesFile(forge::DemoLanguageCodes()));
    int n = 0;
    for (const forge::LanguageSectionDesc& d : forge::DemoLanguageSections()) {
        std::vector<uint8_t> file = forge::LanguageSectionFile(d);
        if (file.size() > 8192) continue;
        Put(out, "iff", "section" + std::to_string(n), file);
        Put(out, "language_section", "section" + std::to_string(n), Prefixed(0, file));
        ++n;
    }
    Put(out, "language_section", "langcode", Prefixed(1, forge::LanguageCodesFile(forge::DemoLanguageCodes())));
    forge::LanguageSectionDesc narrow;
    narrow.language = "enu";
    narrow.name = "fuzz";
    narrow.charSize = 1;
    narrow.texts = {u"one", u"two", u""};
    narrow.colors = {0xFF0000, 0x00FF00, 0x0000FF};
    narrow.fonts = {0, 1, 2};
    narrow.positions = {{1, 2}, {3, 4}, {5, 6}};
    narrow.frames = {{0, 1}, {1, 2}, {2, 3}};
    narrow.keys = {{0, {10, 11}}, {2, {12}}};
    Put(out, "language_section", "narrow-tables", Prefixed(0, forge::LanguageSectionFile(narrow)));
}

// One forged font, an empty slot before one, and a font cut inside its glyphs.
void FontSeeds(const std::string& out) {
    const std::vector<uint8_t> font = forge::FontRecords(0);
    Put(out, "fonts", "one-font", Prefixed(1, font));
    Put(out, "fonts", "empty-slot-first", Prefixed(0, Prefixed(1, font)));
    Put(out, "fonts", "cut", Prefixed(1, std::vector<uint8_t>(font.begin(), font.begin() + font.size() / 2)));
}

void WorldDataSeeds(const std::string& out) {
    std::vector<uint8_t> tiles = forge::TileDataBytes();
    tiles.resize(4 + 32 * 26 * 2);  // two land groups: the reader's group steps and a short file
    Put(out, "world_data", "tiledata-start", Prefixed(0, tiles));
    std::vector<uint8_t> statics =
        forge::StaticsBytes(forge::ForgedStatics(forge::kFeatureBlockX, forge::kFeatureBlockY));
    Put(out, "world_data", "statics", Prefixed(1, statics));
    Put(out, "world_data", "house", Prefixed(2, forge::HouseBytes()));
    for (uint16_t layout : {uint16_t(64205), uint16_t(64206), uint16_t(64207)})
        Put(out, "world_data", "regions-" + std::to_string(layout), Prefixed(3, forge::RegionsBytes(layout, true)));
}

// The stream target's input: mode byte (bit 0 = game mode), the seed of the receive sizes, the
// stream. Game-mode seeds are compressed units, as the server writes them.
std::vector<uint8_t> Compressed(const std::vector<uint8_t>& plain) { return testshard::HuffmanEncode(plain); }

void NetStreamSeeds(const std::string& out) {
    const std::string t = "net_stream";
    // A server list of one entry: id 1, "Moravel", load 16, zone 0, 127.0.0.1.
    std::vector<uint8_t> login = {0xA8, 0x00, 0x2E, 0x05, 0x00, 0x01, 0x00, 0x01};
    const char name[32] = "Moravel";
    login.insert(login.end(), name, name + 32);
    login.insert(login.end(), {0x10, 0x00, 0x7F, 0x00, 0x00, 0x01});
    const std::vector<uint8_t> paused = {0x33, 0x01, 0x55, 0x73, 0x00, 0x1C, 0x00, 0x05, 'h',
                                         'i',  0x33, 0x02, 0x22, 0x01, 0x02, 0x33, 0x00, 0x55};
    std::vector<uint8_t> raw = {0, 7};
    raw.insert(raw.end(), login.begin(), login.end());
    raw.insert(raw.end(), paused.begin(), paused.end());
    Put(out, t, "login-raw", raw);
    std::vector<uint8_t> game = {1, 3};
    for (const std::vector<uint8_t>* m : {static_cast<const std::vector<uint8_t>*>(&login), &paused}) {
        std::vector<uint8_t> c = Compressed(*m);
        game.insert(game.end(), c.begin(), c.end());
    }
    Put(out, t, "game-compressed", game);
}

// A short animdata.mul (two groups) and two tiny pictures, a plain and a run-length one.
void GraphicTableSeeds(const std::string& out) {
    const std::string t = "graphic_tables";
    std::vector<uint8_t> anim = forge::AnimDataFile(forge::ForgedAnimRecords());
    anim.resize(2 * (4 + 8 * 68));
    Put(out, t, "animdata", Prefixed(1, anim));
    // Selector 0: a 1 x 1 target. TGA header: id length, colour map, type, 9 zero bytes, width,
    // height, depth, descriptor; then the pixels.
    const std::vector<uint8_t> plain = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 16, 0, 0x1F, 0x7C};
    Put(out, t, "tga-plain", Prefixed(0, plain));
    const std::vector<uint8_t> runs = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 24, 0x20, 0x80, 9, 9, 9};
    Put(out, t, "tga-runs", Prefixed(0, runs));
}

// Runs of object records for the object manager's target (the layout is object_records_fuzz.cpp's:
// a kind byte, then the fields; serial bytes 0x80.. are items, 0x00.. mobiles, 0xff the player).
void ObjectRecordSeeds(const std::string& out) {
    const std::string t = "object_records";
    // A container near the player, an item put into it, and the item put into itself.
    const std::vector<uint8_t> bag = {0, 0, 0x81, 3, 0, 0, 1, 8, 0, 0, 0, 0, 0, 0};
    const std::vector<uint8_t> into = {2, 0x81, 0x82, 0, 0, 0, 1, 0, 10, 0, 10, 0, 0};
    const std::vector<uint8_t> self = {2, 0x81, 0x81, 0, 0, 0, 1, 0, 10, 0, 10, 0, 0};
    std::vector<uint8_t> nest = bag;
    nest.insert(nest.end(), into.begin(), into.end());
    nest.insert(nest.end(), self.begin(), self.end());
    nest.insert(nest.end(), {3, 0x82, 2, 0x81, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0xff, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0});
    Put(out, t, "containers", nest);
    // A mobile wearing two items, stepping twice, a tick, then deleted.
    std::vector<uint8_t> mobile = {1, 0, 0x05, 9, 0, 0, 1, 4, 4, 0, 2, 0, 0, 0, 2, 0x83, 0, 1, 0x84, 2, 25};
    mobile.insert(mobile.end(), {1, 0, 0x05, 9, 0, 0, 1, 8, 4, 0, 2, 0, 0, 0, 0, 5, 4, 0x05, 5});
    Put(out, t, "mobile", mobile);
    // A multi far and near, and a raw position at the surface's edge.
    Put(out, t, "multi", {0,    0,    0x86, 11, 0, 0, 1,    12,   12,   0,    0, 0, 0, 0, 0, 1, 0x87,
                          0x80, 0x40, 0x05, 0,  0, 1, 0x13, 0xf6, 0x03, 0xe8, 0, 0, 0, 0, 0, 5});
}

// The skill groups file: the forged three groups, only group 0, and a count of 13.
void SkillGroupSeeds(const std::string& out) {
    const std::string t = "skill_groups";
    Put(out, t, "three", forge::SkillGroupsBytes(forge::DemoSkillGroups()));
    Put(out, t, "misc-only", forge::SkillGroupsBytes(forge::SkillGroupsFile{}));
    std::vector<uint8_t> thirteen = forge::SkillGroupsBytes(forge::DemoSkillGroups());
    thirteen[0] = 13;
    Put(out, t, "thirteen", thirteen);
}

// The skills windows' input (see skill_windows_fuzz.cpp): a full list, a single skill, names,
// a sign and a profile, then clicks, a drag, a new group, a rename, a lock click and typing.
void SkillWindowSeeds(const std::string& out) {
    const std::string t = "skill_windows";
    Put(out, t, "messages",
        {0, 15, 0, 0, 1, 0, 10, 0, 20, 1, 0, 2, 0, 30, 0, 40, 2, 0, 0,  // a full list
         0, 8, 0xFF, 0, 3, 0, 50, 0, 60, 1,  // one skill
         0, 9, 0xFE, 0, 2, 1, 2, 'A', 0, 0, 2, 'B', 0,  // two names
         1, 14, 0, 0, 0, 0, 0x09, 0xC4, 0, 1, 'x', 0, 3, 'a', 'b', 'c',  // a sign
         0x12, 12, 0, 0, 1, 0, 'T', 0, 0, 'a', 0, 0, 0, 'b'});  // the own profile
    Put(out, t, "steps",
        {3, 40, 80, 13, 200, 3, 40, 80, 4, 60, 110, 40, 80, 6, 9, 1, 0, 10, 0, 10, 0, 10, 0, 11, 'q', 11, 0, 5, 0,
         7, 1, 8, 128, 12, 0, 12, 2, 12, 3, 14, 90, 15, 9, 2, 1});
}

// The book and board session's input (see commerce_books_fuzz.cpp): typing into the writable
// book, turns, folding and scrolling, a post, a double click, a message body, a page of the
// read-only book, a new message, a tick, and a header again (last: it takes the rest).
void CommerceBookSeeds(const std::string& out) {
    const std::string t = "commerce_books";
    Put(out, t, "steps",
        {3, 'H', 3, 'i', 3, ' ', 3, 0, 3, 'x', 3, 1, 3, 2, 4, 0, 4, 1, 4, 4, 4, 6, 5, 0, 0, 5, 2, 0, 5, 3, 200, 6, 99,
         7, 0, 10, 200, 7, 2, 8, 3, 9, 7, 11, 120, 60});
    Put(out, t, "messages",
        {50, 15, 2, 0, 0, 0, 0, 0x40, 0x00, 0x03, 0x10, 2, 'A', 0, 2, 'S', 0, 2, 'T', 0, 0, 1, 0, 0, 0, 1, 2, 'x', 0,
         0, 0, 0, 17, 7, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 'a', 'b', 0, 0, 66, 8, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
         2, 'P', 0, 2, 'Q', 0, 1, 0, 32, 0, 0, 0, 0, 1, 1, 0, 3, 'N', 'e', 'w'});
}

// Desktop records without the serial the target puts in front: a whole layout, and one that
// ends inside a container record after an unknown tag.
void DesktopSeeds(const std::string& out) {
    const std::string t = "desktop";
    auto body = [](const forge::DesktopFileWriter& w) {
        return std::vector<uint8_t>(w.bytes().begin() + 4, w.bytes().end());
    };
    forge::DesktopFileWriter whole(0);
    whole.paperdoll(10, 20, 0)
        .status(100, 40, 1)
        .journal(300, 200, 0, 250, 150)
        .container(-20, 300, 0x40000010, 0)
        .skills(5, 5, 0, 200, 300)
        .spellbook(30, 40, 1, 3, 0x40000011)
        .spellIcon(50, 50, 63)
        .popupHelp(7, 8)
        .chat({1, 2, 300, 200, 200, 120, 0, 1})
        .six(12, {1, 2, 3, 4, 0, 1})
        .radar(500, 0, 1)
        .mainWindow({0, 0, 100, 50, 800, 600}, 1);
    Put(out, t, "layout", body(whole));
    forge::DesktopFileWriter cut(0);
    cut.raw({200}).status(1, 2, 0).container(1, 2, 0x40000010, 0).cut(3);
    Put(out, t, "cut-short", body(cut));
}

// The world-message target's input: records of a selector and its data (see
// world_messages_fuzz.cpp): a message's index in the target's id list (plus 24 to put the
// player's serial first), a variable message's payload size, the payload; 17 a walk key, 19 a
// tick, 21 a target pick, 23 a cancel.
struct WorldInput {
    std::vector<uint8_t> bytes;
    WorldInput& Message(uint8_t index, const std::vector<uint8_t>& payload, bool variable = false) {
        bytes.push_back(index);
        if (variable) bytes.push_back(static_cast<uint8_t>(payload.size()));
        bytes.insert(bytes.end(), payload.begin(), payload.end());
        return *this;
    }
    WorldInput& Action(uint8_t selector, uint8_t arg) {
        bytes.insert(bytes.end(), {selector, arg});
        return *this;
    }
};

std::vector<uint8_t> Be16(int32_t v) { return {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)}; }

void WorldMessageSeeds(const std::string& out) {
    const forge::ShardEntry e = forge::ForgedShard().entry;
    const std::string t = "world_messages";
    // Three keys east, ticks, the first two acknowledged.
    WorldInput walk;
    walk.Action(17, 2).Action(17, 2).Action(17, 2).Action(19, 200).Message(10, {0, 1}).Action(19, 200);
    walk.Message(10, {1, 1}).Action(19, 255).Action(19, 255);
    Put(out, t, "walk", walk.bytes);
    // A target answered on land, on the player, then cancelled; a multi and a short object list.
    const std::vector<uint8_t> request = {1, 1, 2, 3, 4, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    WorldInput target;
    target.Message(14, request).Action(21, 5).Message(14, request).Action(21, 1).Message(14, request).Action(23, 0);
    target.Message(15, std::vector<uint8_t>(25, 1)).Action(21, 4);
    target.Message(16, {0, 0, 0, 0, 9, 0, 1, 0, 2, 0, 3, 0, 5, 1, 0, 0, 0, 0, 1, 0, 1, 0, 1}, true);
    Put(out, t, "target", target.bytes);
    // A mobile beside the player, targeted twice, moving, then dying.
    std::vector<uint8_t> incoming = {0, 0, 2, 0, 1, 0x90};
    for (auto v : {Be16(e.x + 1), Be16(e.y)}) incoming.insert(incoming.end(), v.begin(), v.end());
    incoming.insert(incoming.end(), {0, 2, 0, 0, 0, 1, 0, 0, 0, 0});
    std::vector<uint8_t> moving(incoming.begin(), incoming.begin() + 16);
    moving[7] = static_cast<uint8_t>(e.x + 2);
    WorldInput mobile;
    mobile.Message(3, incoming, true).Message(14, request).Action(21, 2).Message(14, request).Action(21, 2);
    mobile.Message(2, moving).Action(19, 100).Message(5, {0, 0, 2, 0, 0x40, 0, 0, 9, 0, 0, 0, 0});
    mobile.Action(19, 255);
    Put(out, t, "mobile", mobile.bytes);
    // A teleport of the player, a forced step, a server path and a reject.
    std::vector<uint8_t> teleport = {0, 0, 0, 0, 1, 0x90, 0, 0, 0, 0};
    for (auto v : {Be16(e.x + 3), Be16(e.y + 1), Be16(0)}) teleport.insert(teleport.end(), v.begin(), v.end());
    teleport.insert(teleport.end(), {4, 0});
    WorldInput position;
    position.Message(8 + 24, teleport).Message(11, {3}).Action(19, 50).Message(12, {0x03, 0xE8, 0x03, 0xE8, 0, 0});
    position.Action(17, 4).Message(9, {0, 0x03, 0xE5, 0x03, 0xE7, 2, 0}).Action(19, 50);
    Put(out, t, "position", position.bytes);
}

// The login-road target's input: a flags byte (bit 0 the game phase, bit 1 a selection window),
// then records of the message's index in the target's id list (0xFF: press the box's button) and
// its payload; a variable message's payload is announced in units of 4 bytes (zero-padded here).
struct LoginInput {
    std::vector<uint8_t> bytes;
    explicit LoginInput(uint8_t flags) : bytes{flags} {}
    LoginInput& Message(uint8_t index, const std::vector<uint8_t>& m, bool variable = false) {
        bytes.push_back(index);
        const size_t from = variable ? 3 : 1;
        std::vector<uint8_t> payload(m.begin() + static_cast<std::ptrdiff_t>(from), m.end());
        if (variable) {
            const size_t units = (payload.size() + 3) / 4;
            bytes.push_back(static_cast<uint8_t>(units));
            payload.resize(units * 4);
        }
        bytes.insert(bytes.end(), payload.begin(), payload.end());
        return *this;
    }
    LoginInput& Press() {
        bytes.push_back(0xFF);
        return *this;
    }
};

void LoginRoadSeeds(const std::string& out) {
    const std::string t = "login_road";
    // The target's id list: 0x82 0x53 0xA8 0x8C 0xA9 0x81 0x86 0x85 0x55 0xBD 0xBE 0x1B 0x76 0x20.
    enum : uint8_t { kRefused, kError, kServers, kRelay, kCharacters, kOldList, kUpdate, kDelete, kComplete,
                     kVersion, kAssist, kEnter, kChange, kPlayer };
    const std::vector<testshard::ServerListEntry> servers = {{1, "Moravel", 16, 0, 0x7F000001},
                                                             {7, "", 90, -5, 0x0A000001}};
    const std::vector<testshard::CharacterEntry> characters = {{"Tamsin", ""}, {}, {"Orrin", "x"}};
    const std::vector<testshard::CityEntry> cities = {{0, "Harbour", "The Docks"}, {3, "Hillfort", "Gate"}};
    // The login phase: a list of two servers, a relay (the injected connector fails every other
    // try), then the game server's list of characters.
    LoginInput road(0);
    road.Message(kServers, testshard::BuildServerList(3, servers), true)
        .Message(kRelay, testshard::BuildRelay(0x7F000001, 2593, 0x01020304))
        .Message(kRelay, testshard::BuildRelay(0x7F000001, 2593, 0x01020304))
        .Message(kCharacters, testshard::BuildCharacterList(characters, cities), true)
        .Message(kVersion, testshard::BuildClientVersionRequest(), true)
        .Message(kAssist, testshard::BuildAssistVersionRequest(0x1234), true);
    Put(out, t, "servers-relay-characters", road.bytes);
    // The game phase with a selection window: the world entered, completed, moved and updated.
    testshard::EnterWorldFields enter;
    enter.serial = 0x100;
    enter.body = 400;
    enter.x = 1000, enter.y = 1000;
    enter.areaWidth = 6144, enter.areaHeight = 4096;
    testshard::ServerChangeFields change;
    change.x = 1010, change.y = 990, change.areaWidth = 6144, change.areaHeight = 4096;
    testshard::PlayerUpdateFields player;
    player.serial = 0x100, player.body = 400, player.x = 1011, player.y = 990;
    LoginInput world(3);
    world.Message(kUpdate, testshard::BuildCharacterListUpdate(characters), true)
        .Message(kEnter, testshard::BuildEnterWorld(enter))
        .Message(kComplete, testshard::BuildLoginComplete())
        .Message(kChange, testshard::BuildServerChange(change))
        .Message(kPlayer, testshard::BuildPlayerUpdate(player));
    Put(out, t, "enter-world", world.bytes);
    // Refusals and errors, each answered with the box's button, and the older combined list.
    LoginInput refusals(2);
    refusals.Message(kRefused, testshard::BuildLoginRefused(3)).Press();
    refusals.Message(kDelete, testshard::BuildDeleteRefused(1)).Press();
    refusals.Message(kError, testshard::BuildErrorMessage(2)).Press();
    refusals.Message(kOldList, testshard::BuildCharacterServerList(5, characters, {{1, "Old"}}, cities), true).Press();
    Put(out, t, "refusals", refusals.bytes);
}

// The item-session target's input: records of a selector and its data (see item_session_fuzz.cpp):
// a message's index in the target's id list (plus 16 times a serial choice), a variable message's
// payload size in units of 2 bytes, the payload; 9 a lift, 10 a drop, 11 a key to the stack
// window, 12 its OK, 13 a right click, 14 a tick, 15 the connection lost.
struct ItemInput {
    std::vector<uint8_t> bytes;
    ItemInput& Message(uint8_t selector, std::vector<uint8_t> payload, bool variable = false) {
        bytes.push_back(selector);
        if (variable) {
            payload.resize((payload.size() + 1) / 2 * 2);
            bytes.push_back(static_cast<uint8_t>(payload.size() / 2));
        }
        bytes.insert(bytes.end(), payload.begin(), payload.end());
        return *this;
    }
    ItemInput& Action(std::initializer_list<uint8_t> v) {
        bytes.insert(bytes.end(), v);
        return *this;
    }
};

std::vector<uint8_t> Be32(uint32_t v) {
    return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
}

void Append(std::vector<uint8_t>& to, const std::vector<uint8_t>& more) { to.insert(to.end(), more.begin(), more.end()); }

// The character-session target's input (see character_session_fuzz.cpp): a message's index in the
// target's id list plus 16 times a serial choice (1 the player, 2-4 a mobile), a variable
// message's payload size in units of 2 bytes, the payload; 13 a new bar, 14 a hand on a status
// window, 15 a tick.
void CharacterSessionSeeds(const std::string& out) {
    const std::string t = "character_session";
    // Ids: 0 0x11, 1 0x2D, 2 0xA1, 3 0xA2, 4 0xA3, 5 0x2C, 6 0x2F, 7 0x30, 8 0x31, 9 0xAA, 10 0x72,
    // 11 0x88, 12 0xB9.
    std::vector<uint8_t> status = {0 + 16 * 2, 33};  // 0x11 of a mobile, 66 bytes of payload
    for (char c : std::string("Rex")) status.push_back(uint8_t(c));
    status.resize(2 + 4 + 30, 0);
    status.insert(status.end(), {0, 30, 0, 60, 1, 1, 1, 0, 50, 0, 40, 0, 30, 0, 20, 0, 20, 0, 10, 0, 10, 0, 0, 1, 0, 0, 5, 0, 9});
    status.resize(2 + 66, 0);
    Put(out, t, "status-rename", status);
    // Hits, mana and stamina of the player and a mobile; a combatant; war and peace; a feature word.
    Put(out, t, "pairs-war",
        {2 + 16 * 1, 0, 50, 0, 25, 3 + 16 * 2, 0, 40, 0, 10, 4 + 16 * 3, 0, 30, 0, 30, 9 + 16 * 3, 10, 1, 4, 0, 0, 15, 100,
         10, 0, 2, 30, 70, 12, 0, 1, 1 + 16 * 1, 0, 9, 0, 8, 0, 7, 0, 6, 0, 5, 0, 4});
    // Bars made, pressed, dragged next to each other, released, grouped bars closed; a death.
    Put(out, t, "snap-close",
        {13, 1, 30, 150, 13, 2, 90, 150, 14, 3, 0, 50, 50, 14, 3, 1, 10, 52, 14, 3, 2, 10, 52, 15, 200, 14, 4, 3, 45, 45,
         5, 0, 15, 10});
    // The paperdoll of the player and of a mobile; a swing and the combatant cleared.
    std::vector<uint8_t> doll = {11 + 16 * 1};
    for (char c : std::string("the Tester")) doll.push_back(uint8_t(c));
    doll.resize(1 + 4 + 60 + 1, 0);
    doll.insert(doll.end(), {11 + 16 * 2, 0, 0, 0, 0});
    doll.insert(doll.end(), {6 + 16 * 2, 0, 0, 0, 0, 0, 7 + 16 * 4, 0, 0, 0, 0, 8, 15, 1});
    Put(out, t, "paperdoll-swing", doll);
    // A run of paperdolls of every mobile and of the player, each again and again.
    std::vector<uint8_t> dolls;
    for (int i = 0; i < 24; ++i) {
        dolls.push_back(uint8_t(11 + 16 * (1 + i % 4)));
        dolls.resize(dolls.size() + 4 + 60 + 1, 0);
    }
    Put(out, t, "paperdoll-run", dolls);
}

// The commerce target's input (see commerce_messages_fuzz.cpp): a message's index in the target's
// id list plus 16 times a serial choice, a variable message's payload size in units of 2 bytes,
// the payload; 5 a double click on the shop, 6 a held bill button, 7 accept, 8 a tick, 9 the
// trade box, 10 a hue press, 11 the arrows, 12 a right click, 13 a stock change, 14 OK on a hue
// picker, 15 a thumb.
void CommerceMessagesSeeds(const std::string& out) {
    const std::string t = "commerce_messages";
    // Ids: 0 0x74, 1 0x9E, 2 0x3B, 3 0x6F, 4 0x95.
    // Prices for the stock, a double click on the first line, a held +, accept, ticks, the answer 1.
    std::vector<uint8_t> buy = {0 + 16 * 4, 9, 0, 0, 0, 2, 0, 0, 0, 9, 5, 'l', 'o', 'a', 'f', 0, 0, 0, 0, 4, 3, 'a', 'b', 0};
    Append(buy, {5, 150, 70, 6, 0, 40, 7});
    for (int i = 0; i < 25; ++i) Append(buy, {8, 80});
    Append(buy, {2 + 16 * 2, 1, 1, 13, 0, 1, 13, 1, 0x80, 8, 10, 11, 4});
    Put(out, t, "buy-sign-answer", buy);
    // A sell list of two offers, lines added and cleared, the answer 0.
    std::vector<uint8_t> sell = {1 + 16 * 2, 17, 0, 2, 0x40, 0, 0, 0x30, 0, 1, 0, 0, 0, 4, 0, 5, 0, 3, 'c', 'u', 'p',
                                 0x40, 0, 0, 0x31, 0, 1, 0, 0, 0, 2, 0, 7, 0, 0};
    Append(sell, {5, 150, 70, 5, 150, 140, 6, 1, 10, 11, 4, 2 + 16 * 2, 1, 0});
    Put(out, t, "sell-clear", sell);
    // The trade: the own box, the server's boxes, a right click, a close; an ignored-free reopen.
    Put(out, t, "trade-boxes",
        {9, 3 + 16 * 5, 7, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 12, 2, 3 + 16 * 6, 7, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
         3 + 16 * 3, 9, 0, 0x40, 0, 1, 2, 0x40, 0, 1, 3, 1, 'P', 0});
    // A dye request, palette presses, the arrows, the thumb, a right click and OK.
    Put(out, t, "dye", {4 + 16 * 7, 0, 1, 0x0F, 0xAB, 10, 0, 34, 34, 10, 1, 0, 0, 10, 2, 0, 0, 15, 2, 255, 12, 3, 14});
}

void ItemSessionSeeds(const std::string& out) {
    const std::string t = "item_session";
    // Ids: 0 0x24, 1 0x25, 2 0x3C, 3 0x2E, 4 0x27, 5 0x28, 6 0x29, 7 0x1A, 8 0x1D; times 16: 2 the
    // backpack, 3 the chest, 4 the held serial.
    constexpr uint32_t kPack = 0x40000100, kChest = 0x40000200;
    // The held item dropped into the backpack's window and acknowledged; the stack lifted in part,
    // refused, lifted whole and dropped on the ground.
    ItemInput drop;
    drop.Action({10, 40, 60}).Message(6, {}).Action({14, 100});
    drop.Action({9, 1, 5}).Message(4, {1}).Action({9, 1, 0, 10, 200, 200}).Message(5, {0, 0, 0, 0}).Action({14, 255});
    Put(out, t, "drop-lift", drop.bytes);
    // The stack window: digits, a backspace, Enter, OK; right clicks on it and on a container.
    ItemInput stack;
    stack.Action({11, '1', 11, '2', 11, 200, 11, '7', 11, 201, 12, 13, 1, 13, 0, 14, 50});
    Put(out, t, "stack-window", stack.bytes);
    // Contents for the chest (two items, one inside the other), an item added to the backpack, one
    // worn, the held one deleted, the backpack opened again and the connection lost.
    std::vector<uint8_t> contents = {0, 2};
    for (uint32_t serial : {0x40000700u, 0x40000701u}) {
        Append(contents, Be32(serial));
        Append(contents, {0x0E, 0x75, 0, 0, 1, 0, 20, 0, 30});
        Append(contents, Be32(serial == 0x40000700u ? kChest : 0x40000700u));
        Append(contents, {0, 0});
    }
    std::vector<uint8_t> added = Be32(0x40000702);
    Append(added, {0x0F, 0x3F, 0, 0, 12, 0, 50, 0, 60});
    Append(added, Be32(kPack));
    Append(added, {0, 0});
    std::vector<uint8_t> worn = Be32(0x40000703);
    Append(worn, {0x14, 0x15, 0, 2});
    Append(worn, Be32(0x100));
    Append(worn, {0, 0});
    ItemInput world;
    world.Message(2, contents, true).Message(1, added).Message(3, worn).Message(8 + 4 * 16, {0, 0, 0, 0});
    world.Message(0 + 2 * 16, {0, 0, 0, 0, 0, 60}).Action({13, 0, 15});
    Put(out, t, "contents", world.bytes);
    // A ground item beside the player, the chest's window opened twice, the chest deleted.
    std::vector<uint8_t> beside = Be32(0x40000800);
    Append(beside, {0x0E, 0x75, 0x03, 0xE9, 0x03, 0xE8, 0});
    ItemInput ground;
    ground.Message(7, beside, true).Message(0 + 3 * 16, {0, 0, 0, 0, 0, 66}).Message(0 + 3 * 16, {0, 0, 0, 0, 0, 66});
    ground.Message(8 + 3 * 16, {0, 0, 0, 0}).Action({14, 10});
    Put(out, t, "ground-chest", ground.bytes);
}

// The speech target's input: records of a message's index in the target's id list, its payload
// size and payload (serials written as they are), or 12 and a tick's length; a first byte 0xFF
// reads the rest as a list file instead.
struct SpeechInput {
    std::vector<uint8_t> bytes;
    SpeechInput& Message(uint8_t index, const std::vector<uint8_t>& m) {
        if (m.size() < 3 || m.size() - 3 > 255) return *this;  // the target's payloads are at most 255
        bytes.push_back(index);
        bytes.push_back(static_cast<uint8_t>(m.size() - 3));
        bytes.insert(bytes.end(), m.begin() + 3, m.end());
        return *this;
    }
    SpeechInput& Tick(uint8_t steps) {
        bytes.insert(bytes.end(), {12, steps});
        return *this;
    }
};

void SpeechDispatchSeeds(const std::string& out) {
    using testshard::ShardSpeech;
    const std::string t = "speech_dispatch";
    // Ids: 0 0x1C 1 0xAE 2 0xC1 3 0x9A 4 0xC2 5 0x98 6 0xA6 7 0xAB 8 0xB0 9 0x7C 10 0xA5 11 0xB7.
    constexpr uint32_t kPlayer = 0x01, kMobile = 0x55, kIgnored = 0x66, kGround = 0x40000010;
    constexpr uint32_t kInOpen = 0x40000021, kInClosed = 0x40000031;
    // Barks over one speaker: four plain ones (the oldest goes), persistent ones, a replacement,
    // then ticks that outlive them all.
    SpeechInput barks;
    for (const char* text : {"one", "two", "three", "four"})
        barks.Message(0, ShardSpeech::AsciiSpeech(kMobile, 400, 0, 0x34, 3, "Orrin", text));
    for (const char* text : {"kept", "kept too"})
        barks.Message(0, ShardSpeech::AsciiSpeech(kMobile, 400, 10, 0x34, 3, "Orrin", text));
    barks.Message(0, ShardSpeech::AsciiSpeech(kMobile, 400, 7, 0x34, 3, "Orrin", "instead"));
    barks.Message(1, ShardSpeech::UnicodeSpeech(kMobile, 400, 10, 0x34, 3, "enu", "Orrin", u"kept unicode"));
    barks.Tick(20).Tick(255).Tick(255);
    Put(out, t, "barks", barks.bytes);
    // Every kind of speaker: the player, an ignored one, items on the ground and in open and
    // closed containers, none (a system line), labels and localized lines.
    SpeechInput speakers;
    speakers.Message(1, ShardSpeech::UnicodeSpeech(kPlayer, 400, 0, 0x3B2, 3, "enu", "Tamsin", u"hail"))
        .Message(0, ShardSpeech::AsciiSpeech(kIgnored, 400, 0, 0, 3, "pest", "buy my wares"))
        .Message(0, ShardSpeech::AsciiSpeech(kGround, 0x0E75, 6, 0, 3, "", "a chest"))
        .Message(0, ShardSpeech::AsciiSpeech(kInOpen, 0x0F3F, 6, 0, 3, "", "an arrow"))
        .Message(0, ShardSpeech::AsciiSpeech(kInClosed, 0x0F3F, 0, 0, 3, "", "unseen"))
        .Message(0, ShardSpeech::AsciiSpeech(0xFFFFFFFF, 0, 1, 0, 3, "System", "the shard restarts"))
        .Message(2, ShardSpeech::Localized(kMobile, 400, 0, 0, 3, 1000000, "Orrin"))
        .Message(2, ShardSpeech::Localized(0xFFFFFFFF, 0, 6, 0, 3, 1000001, ""));
    Put(out, t, "speakers", speakers.bytes);
    // Prompts, a tip, web pages (one the filter refuses) and what the test server calls hostile.
    SpeechInput windows;
    windows.Message(3, ShardSpeech::AsciiPrompt(kMobile, 7, "Name your pet"))
        .Message(4, ShardSpeech::UnicodePrompt(kMobile, 8, u"Your rune's name"))
        .Message(6, ShardSpeech::Tip(0, 3, "Drink water."))
        .Message(10, ShardSpeech::WebPage("http://example.net/guide"))
        .Message(10, ShardSpeech::WebPage("file:///etc/passwd"));
    for (const std::vector<uint8_t>& m : ShardSpeech::HostileMessages(kMobile))
        for (uint8_t index = 0; index < 12; ++index) {
            static constexpr uint8_t kIds[] = {0x1C, 0xAE, 0xC1, 0x9A, 0xC2, 0x98, 0xA6, 0xAB, 0xB0, 0x7C, 0xA5, 0xB7};
            if (!m.empty() && m[0] == kIds[index]) windows.Message(index, m);
        }
    Put(out, t, "windows", windows.bytes);
    // Runs of one window's message, past the bound of its kind: tips, queries, layouts, menus and
    // web pages (one start of the browser, then one at the interval's end).
    using testshard::ShardDialogs;
    SpeechInput runs;
    for (int i = 0; i < 12; ++i) runs.Message(6, ShardSpeech::Tip(0, 3, "Drink water."));
    for (int i = 0; i < 12; ++i) runs.Message(7, ShardDialogs::TextEntry(5, 1, "Name?", 1, 1, 30, "(a name)"));
    for (int i = 0; i < 24; ++i) runs.Message(8, ShardDialogs::GenericGump(9, 2, 10, 10, "{text 0 0 0 0}", {u"again"}));
    for (int i = 0; i < 12; ++i) runs.Message(9, ShardDialogs::ItemMenu(3, 1, "Which?", {{0x3E02, 0, "plate"}}));
    for (int i = 0; i < 12; ++i) runs.Message(10, ShardSpeech::WebPage("http://example.net/guide"));
    runs.Tick(255).Tick(255);
    for (int i = 0; i < 4; ++i) runs.Message(10, ShardSpeech::WebPage("http://example.net/guide"));
    Put(out, t, "runs", runs.bytes);
    Put(out, t, "ignore-list", Prefixed(0xFF, Prefixed(1, forge::IgnoreListBytes(forge::ForgedIgnoreList()))));
    Put(out, t, "word-list", Prefixed(0xFF, Prefixed(0, forge::ObsceneListBytes(forge::ForgedObsceneWords()))));
}

// The chat target's input: records of a selector and its bytes (fuzz/chat_window_fuzz.cpp).
struct ChatInput {
    std::vector<uint8_t> bytes;
    // A 0xB2 of the number's index in the target's list (kNumbers), in enu, with two arguments.
    ChatInput& Message(uint8_t index, const std::u16string& a, const std::u16string& b, uint8_t language = 0) {
        std::vector<uint8_t> payload;
        for (const std::u16string* s : {&a, &b}) {
            for (char16_t u : *s) payload.push_back(uint8_t(u >> 8)), payload.push_back(uint8_t(u));
            payload.push_back(0), payload.push_back(0);
        }
        if (payload.size() > 255) payload.resize(255);
        bytes.insert(bytes.end(), {0, index, language, uint8_t(payload.size())});
        bytes.insert(bytes.end(), payload.begin(), payload.end());
        return *this;
    }
    ChatInput& Step(std::initializer_list<uint8_t> step) {
        bytes.insert(bytes.end(), step);
        return *this;
    }
};

void ChatWindowSeeds(const std::string& out) {
    const std::string t = "chat_window";
    // Indexes into the target's numbers: 0 is 1, 4 is 10, 7 is 38, 8 is 39, 11 is 0, 12 is 999,
    // 13 is 1000, 15 is 1003, 16 is 1004, 17 is 1005, 18 is 1006, 20 is 1008, 21 is 1009.
    ChatInput open;
    open.Message(17, u"Ann", u"").Message(13, u"Lobby", u"0").Message(13, u"Secret", u"1").Message(21, u"Lobby", u"");
    for (const char16_t* user : {u"0Ann", u"1Op", u"2Mute", u"0Guest"}) open.Message(18, user, u"");
    open.Message(7, u"1Op", u"hello").Message(7, u"0Guest", u"Guten Tag", 1).Message(4, u"First", u"Second");
    open.Message(11, u"", u"").Message(12, u"", u"");
    Put(out, t, "open", open.bytes);
    // Menus, a join dialog answered by keys, a command dialog, minimise with a mark, restore, close.
    ChatInput steps = open;
    steps.Step({5, 2}).Step({5, 0}).Step({3, 'D'}).Step({3, 'e'}).Step({3, 'n'}).Step({3, 1}).Step({5, 1});
    steps.Step({3, 'B'}).Step({3, 1}).Step({6}).Message(8, u"0Guest", u"psst").Step({6}).Step({8, 0, 0, 200});
    steps.Step({4, 100, 100, 0}).Step({3, 'h'}).Step({3, 'i'}).Step({3, 1}).Step({7, 0});
    Put(out, t, "steps", steps.bytes);
    // The name dialog, hostile bytes, and a reply after the window closed.
    ChatInput hostile;
    hostile.Message(15, u"", u"").Message(15, u"", u"").Step({3, 'A'}).Step({3, 1});
    hostile.Message(17, u"Ann", u"").Message(7, u"0Guest", u"Tschuess", 1).Step({7, 1}).Step({8, 0, 5, 1});
    hostile.Step({0, 7, 0, 5, 0, '0', 0, 'B', 'x'}).Step({1, 3, 3, 0, 'a', 0}).Step({2, 1, 0});
    hostile.Message(18, u"", u"").Message(7, std::u16string(120, u'L'), u"");
    Put(out, t, "hostile", hostile.bytes);
}

// The appearance screen target's input: records of a selector and its bytes
// (fuzz/appearance_screen_fuzz.cpp); screen points are given as x * 2 / 5 and y / 2.
void AppearanceScreenSeeds(const std::string& out) {
    const std::string t = "appearance_screen";
    auto steps = [](std::initializer_list<std::initializer_list<uint8_t>> records) {
        std::vector<uint8_t> v;
        for (auto r : records) v.insert(v.end(), r);
        return v;
    };
    // A name typed and Enter.
    Put(out, t, "name", steps({{4, 'B'}, {4, 'r'}, {4, 'a'}, {4, 'n'}, {4, 1}}));
    // A one-letter name, the box dismissed, a refused one, a digit typed.
    Put(out, t, "refused", steps({{4, 'A'}, {4, 1}, {7}, {4, 'L'}, {4, 'o'}, {4, 'r'}, {4, 'd'}, {4, '7'}, {4, 1}, {7}}));
    // The hair list opened from its field, a row lit by the drag and pressed; the facial list.
    Put(out, t, "lists", steps({{0, 43, 82}, {3, 43, 107}, {1, 43, 107}, {2, 43, 107}, {0, 43, 105}, {3, 45, 140},
                                {1, 45, 140}, {2, 45, 140}}));
    // The shirt label, a hover over its grid and a pick; the skin label and a pick; a tick.
    Put(out, t, "grids", steps({{0, 204, 97}, {3, 220, 100}, {0, 220, 120}, {0, 204, 75}, {0, 200, 200}, {5, 9}}));
    // Female, buns from the list, back to male; Escape.
    Put(out, t, "gender", steps({{6}, {0, 43, 82}, {3, 43, 142}, {1, 43, 142}, {2, 43, 142}, {6}, {6}, {4, 2}, {7}}));
}

// The light target's input: mode, source count, 4 bytes per source, the triangle (4 bytes a
// corner), the lit rectangle (4 bytes), the sizes of the light index and images (16-bit
// little-endian), the two, then the texture. The light files are the forged ones cut to three.
void SceneLightSeeds(const std::string& out) {
    std::vector<uint8_t> index, images;
    forge::BuildLightFiles(&index, &images);
    constexpr size_t kLights = 3, kRecord = 12;
    index.resize(kLights * kRecord);
    ByteReader last(index.data() + (kLights - 1) * kRecord, kRecord);
    const uint32_t offset = last.u32le(), length = last.u32le();
    images.resize(offset + length);
    auto input = [&](uint8_t mode, std::initializer_list<uint8_t> geometry) {
        std::vector<uint8_t> v{mode, 3};
        v.insert(v.end(), {0, 0, 0x88, 0, 3, 1, 0x97, 5, 8, 2, 0x79, 0xFE});
        v.insert(v.end(), geometry);
        v.insert(v.end(), {uint8_t(index.size()), uint8_t(index.size() >> 8), uint8_t(images.size()),
                           uint8_t(images.size() >> 8)});
        Append(v, index);
        Append(v, images);
        for (uint32_t i = 0; i < 64; ++i) v.push_back(uint8_t(i * 7));
        return v;
    };
    Put(out, "scene_light", "plain-64",
        input(0x20, {0, 0, 0, 10, 40, 0, 5, 20, 0, 30, 10, 30, 0, 0, 20, 20}));
    Put(out, "scene_light", "coloured-128",
        input(0xC4, {0xF0, 0xF0, 0, 0, 70, 10, 0xFB, 31, 10, 60, 20, 0, 0xF8, 4, 200, 100}));
}

void ShardDescriptionSeeds(const std::string& out) {
    Put(out, "shard_description", "forged", Text(forge::FormatShardDescription(forge::ForgedShard())));
}

}  // namespace

// HTML texts: the flags word (little-endian) before the text; the forged pages with their boxes'
// flags, and a few texts at the engine's limits.
void HtmlDocumentSeeds(const std::string& out) {
    auto put = [&](const std::string& name, uint32_t flags, const std::string& text) {
        std::vector<uint8_t> bytes{uint8_t(flags), uint8_t(flags >> 8)};
        bytes.insert(bytes.end(), text.begin(), text.end());
        Put(out, "html_document", name, bytes);
    };
    for (const auto& page : forge::HtmlPages()) put(page.name, uint32_t(page.boxFlags), page.text);
    std::string deep;
    for (int i = 0; i < 70; ++i) deep += "<U>";
    put("deep", 0, deep + "<B>x");
    put("anchors", 0, "<A NAME=\"t\">t</A><BR><A HREF=\"#T\">go</A> <A INT HREF=\"m\">m</A>\\<B> \"<I>\"");
    put("dots", 0x0010, "a line much wider than the box that shows it");
    put("edited", 0x0020, "ab\ncd ef");
}

// City texts: the position byte, then the entries divided by 0 (0x01: ".END"); the forged
// section whole for a few positions, an empty block, a missing block and a text in CJK units.
void CityTextSeeds(const std::string& out) {
    std::vector<uint8_t> forged;
    for (const std::u16string& t : forge::CityTextSection().texts) {
        if (t == u".END" || t == u".end") {
            forged.push_back(t == u".END" ? 1 : 2);
        } else {
            for (char16_t u : t) forged.push_back(uint8_t(u));
        }
        forged.push_back(0);
    }
    for (uint8_t position : {uint8_t(0), uint8_t(3), uint8_t(5), uint8_t(8), uint8_t(9)})
        Put(out, "city_text", "forged-" + std::to_string(position), Prefixed(position, forged));
    Put(out, "city_text", "empty-block", {1, 'a', 0, 1, 0, 0, 1, 0, 'b', 0, 1});
    Put(out, "city_text", "cjk", {0, 1, 0, 0xF0, 0x2D, 0x4E, 0xF0, 0x87, 0x65, 0, '<', 'B', '>', 'x', 0, 1});
}

// Steps on the city map and the tutorial: the set-up byte, then selector records (see the
// target): a click on a city and the next arrow, paging and skipping, the server's answers.
void CreationScreenSeeds(const std::string& out) {
    // Cities 9, advanced, slots pattern 0.
    const uint8_t setup = 1 | 9 << 1;
    // Click on Ostmark (340, 160), click the next arrow (623, 458), page, skip, 0x53 code 3.
    Put(out, "creation_screens", "accept-skip-refused",
         {setup, 0, 136, 80, 0, 249, 229, 5, 5, 5, 7, 7, 9, 3});
    // A double click on a city within the time, a long press, the map's back and open again.
    Put(out, "creation_screens", "double-and-long", {setup, 0, 100, 100, 3, 10, 0, 100, 100, 1, 100, 100, 3, 200, 3,
                                                     200, 2, 100, 100, 12, 0, 12, 0});
    // The tutorial to its end and past it, back to its start, 0x55, a log-out.
    Put(out, "creation_screens", "tutorial-through", {uint8_t(9 << 1), 8, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 6, 6, 6, 6, 6,
                                                       6, 6, 6, 6, 6, 10, 12, 1});
    // A new list of characters (none: creation again), Enter and Escape to the box.
    Put(out, "creation_screens", "lists-and-keys", {uint8_t(2 << 1 | 7 << 5), 8, 7, 4, 1, 4, 0, 11, 0, 11, 31, 8});
}

// Mail header lines: dates in each zone form, and lines with brackets and quotes.
void MailDateSeeds(const std::string& out) {
    Put(out, "mail_date", "zone-none", Text("Wed Jun 30 21:49:08 1993"));
    Put(out, "mail_date", "zone-digits", Text("Wed Jun 30 21:49:08 1993 -0230"));
    Put(out, "mail_date", "zone-letters", Text("Sat Dec 31 23:59:59 2022 PDT"));
    Put(out, "mail_date", "bracketed", Text("Joe <joe@x.org> (home) \"J\" [1] {2}"));
}

// The speech lists: a selector byte (0 ignore, 1 words) before the file.
void SpeechListSeeds(const std::string& out) {
    Put(out, "speech_lists", "ignore", Prefixed(0, forge::IgnoreListBytes(forge::ForgedIgnoreList())));
    Put(out, "speech_lists", "words", Prefixed(1, forge::ObsceneListBytes(forge::ForgedObsceneWords(), u"\r\n")));
}

// The layout window target's input (fuzz/generic_gump_fuzz.cpp): the layout, its lines, then
// records of (op, a, b).
void GenericGumpSeeds(const std::string& out) {
    const std::string t = "generic_gump";
    auto input = [](const std::string& layout, const std::vector<std::u16string>& lines,
                    const std::vector<std::vector<uint8_t>>& steps) {
        std::vector<uint8_t> v = {uint8_t(layout.size() >> 8), uint8_t(layout.size())};
        v.insert(v.end(), layout.begin(), layout.end());
        v.push_back(uint8_t(lines.size()));
        for (const std::u16string& l : lines) {
            v.push_back(uint8_t(l.size()));
            for (char16_t u : l) v.push_back(uint8_t(u));
        }
        for (const auto& s : steps) v.insert(v.end(), s.begin(), s.end());
        return v;
    };
    const std::string demo = testshard::ShardDialogs::DemoLayout();
    const std::vector<std::u16string> lines = testshard::ShardDialogs::DemoLines();
    // Radios, the entry typed into, the page button, a check box, the reply.
    Put(out, t, "demo",
        input(demo, lines,
              {{0, 14, 51}, {1, 14, 51}, {0, 15, 67}, {1, 15, 67}, {4, 'A', 0}, {4, 'n', 0}, {4, 8, 0}, {4, 0x80, 0},
               {0, 15, 105}, {1, 15, 105}, {0, 14, 40}, {1, 14, 40}, {5, 1, 0}, {4, 13, 0}, {2, 30, 30}, {3, 0, 0}}));
    // Groups nested, pages, flags, bad numbers and an unterminated statement.
    Put(out, t, "groups",
        input("{nomove}{noclose}{page 1}{group 1}{radio 0 0 9524 9525 1 1}{group 2}{radio 20 0 9524 9525 0 2}"
              "{group 0}{page 2}{group 3}{checkbox 0 40 9522 9523 1 3}{textentry 0 60 99999 18 0 4 7}"
              "{text -5 -99999999999 0 0}{croppedtext 0 80 40 18 0 0}{button 0 100 9510 9511 0 2 0}{gumppic 1 2",
              {u"a long line of text", u"x"},
              {{8, 2, 0}, {0, 5, 45}, {1, 5, 45}, {0, 2, 32}, {4, 'z', 0}, {6, 0, 0}, {7, 0, 0}, {5, 9, 0}, {3, 0, 0}}));
    // The largest layouts the parser takes: 4,096 elements of the largest size, the longest lines
    // of wide letters; pressed (an entry takes the focus) and typed into.
    const std::vector<std::u16string> wide = {std::u16string(255, u'W'), std::u16string(255, u'M')};
    const std::vector<std::vector<uint8_t>> hand = {{0, 1, 1}, {4, 'W', 0}};
    const struct {
        const char* name;
        std::string first, rest;  // the first element, then one more each
    } largest[] = {
        {"largest-cropped", "{croppedtext 0 0 2048 2048 0 0}", "{croppedtext}"},
        {"largest-entries", "{textentry 0 0 2048 2048 0 1 1}", "{textentry}"},
        {"largest-frames", "{resizepic 0 0 9501 2048 2048}", "{resizepic}"},
        {"largest-mixed", "{resizepic 0 0 9501 2048 2048}",
         "{croppedtext 0 0 2048 2048 0 1}{resizepic 0 0 9501 2048 2048}"},
    };
    for (const auto& l : largest) {
        std::string layout = l.first;
        for (size_t n = 1; n < 4096 && layout.size() + l.rest.size() <= 0xFFFF; ++n) layout += l.rest;
        Put(out, t, l.name, input(layout, wide, hand));
    }
}

// The server windows target's input (fuzz/server_windows_fuzz.cpp): messages of the dialogs
// world (selector 0, the id's pick, the payload length, the payload) and a hand on the windows.
void ServerWindowsSeeds(const std::string& out) {
    const std::string t = "server_windows";
    struct Input {
        std::vector<uint8_t> bytes;
        Input& Message(const std::vector<uint8_t>& m) {
            const uint8_t pick = m[0] == 0xB0 ? 0 : m[0] == 0x7C ? 1 : m[0] == 0xAB ? 2 : 3;
            const bool variable = m[0] != 0x2C;
            const size_t payload = m.size() - (variable ? 3 : 1);
            const size_t unit = m[0] == 0xB0 ? 4 : 1;
            const size_t n = std::min<size_t>((payload + unit - 1) / unit, 255);
            bytes.insert(bytes.end(), {0, pick, uint8_t(n)});
            for (size_t i = 0; i < n * unit; ++i) {
                const size_t k = (variable ? 3 : 1) + i;
                bytes.push_back(k < m.size() ? m[k] : 0);
            }
            return *this;
        }
        Input& Step(std::initializer_list<uint8_t> record) {
            bytes.insert(bytes.end(), record);
            return *this;
        }
    };
    using testshard::ShardDialogs;
    Input gump;
    gump.Message(ShardDialogs::GenericGump(1, 2, 10, 10, ShardDialogs::DemoLayout(), ShardDialogs::DemoLines()));
    gump.Step({1, 14, 50}).Step({1, 14, 75}).Step({4, 'A'}).Step({4, 8}).Step({1, 14, 110}).Step({3, 14, 50}).Step({5, 3});
    Put(out, t, "gump", gump.bytes);
    Input menus;
    menus.Message(ShardDialogs::ItemMenu(3, 1, "Which?", {{0x3E02, 0, "plate"}, {0x3E00, 5, ""}, {0x3E01, 0, "x"}}));
    menus.Step({2, 20, 35}).Step({1, 89, 35}).Step({5, 15}).Step({2, 20, 35});
    menus.Message(ShardDialogs::ItemMenu(4, 2, "Say?", {{0, 0, "Yes"}, {0, 0, "No"}}));
    menus.Step({1, 120, 150}).Step({1, 90, 150}).Step({6});
    Put(out, t, "menus", menus.bytes);
    Input query;
    query.Message(ShardDialogs::TextEntry(5, 1, "Name?", 1, 1, 30, "(a name)"));
    query.Message(ShardDialogs::TextEntry(6, 2, "How many?", 2, 0, 500, ""));
    query.Step({4, '4'}).Step({4, '2'}).Step({4, 0xE5}).Step({1, 55, 96}).Step({7, 60, 70, 10, 10}).Step({6});
    query.Message({0x2C, 0}).Step({5, 15}).Step({5, 15}).Step({5, 15}).Step({1, 100, 100}).Message({0x2C, 1});
    Put(out, t, "query-death", query.bytes);
    // Runs of one message past the bound of its kind: the same layout, menu and query again.
    Input runs;
    for (int i = 0; i < 24; ++i) runs.Message(ShardDialogs::GenericGump(7, 3, 10, 10, "{text 0 0 0 0}", {u"again"}));
    for (int i = 0; i < 12; ++i) runs.Message(ShardDialogs::ItemMenu(3, 1, "Which?", {{0x3E02, 0, "plate"}}));
    for (int i = 0; i < 12; ++i) runs.Message(ShardDialogs::ItemMenu(4, 2, "Say?", {{0, 0, "Yes"}, {0, 0, "No"}}));
    for (int i = 0; i < 12; ++i) runs.Message(ShardDialogs::TextEntry(5, 1, "Name?", 1, 1, 30, "(a name)"));
    Put(out, t, "runs", runs.bytes);

    // The effect sequences: the fixed-length messages by their picks (0x7B 4, 0x70 5, 0xC0 6,
    // 0x54 7, 0x6E 8) over the target's two mobiles, serials 1 and 2.
    auto fixed = [](Input& in, const std::vector<uint8_t>& m) {
        const uint8_t pick = m[0] == 0x7B ? 4 : m[0] == 0x70 ? 5 : m[0] == 0xC0 ? 6 : m[0] == 0x54 ? 7 : 8;
        in.bytes.insert(in.bytes.end(), {0, pick, uint8_t(m.size() - 1)});
        in.bytes.insert(in.bytes.end(), m.begin() + 1, m.end());
    };
    auto effect = [](uint8_t type, uint8_t source, uint8_t target, bool hued) {
        std::vector<uint8_t> m{uint8_t(hued ? 0xC0 : 0x70), type, 0, 0, 0, source, 0, 0, 0, target, 0x3A, 0x98,
                               0x03, 0xE8, 0x03, 0xE8, 0, 0x03, 0xEB, 0x03, 0xE9, 0, 1, 6, 0, 0, 1, 1};
        if (hued) m.insert(m.end(), {0, 0, 0, 0x21, 0, 0, 0, 3});
        return m;
    };
    const std::vector<uint8_t> sound{0x54, 1, 0x02, 0x58, 0, 0, 0x03, 0xE8, 0x03, 0xE8, 0, 0};
    const std::vector<uint8_t> action{0x6E, 0, 0, 0, 2, 0, 12, 0, 5, 0, 1, 0, 0, 1};
    Input sequence;
    fixed(sequence, {0x7B, 0});
    fixed(sequence, effect(2, 0, 0, false));
    fixed(sequence, effect(3, 1, 0, false));
    fixed(sequence, action);
    fixed(sequence, sound);
    fixed(sequence, effect(0, 1, 2, true));
    fixed(sequence, effect(1, 2, 0, true));
    fixed(sequence, {0x7B, 3});
    sequence.Step({5, 15}).Step({5, 15}).Step({8, 0}).Step({5, 15}).Step({8, 2}).Step({5, 15});
    fixed(sequence, {0x7B, 0});
    fixed(sequence, action);
    fixed(sequence, {0x7B, 255});
    sequence.Step({8, 1}).Step({5, 15}).Step({8, 3}).Step({5, 15});
    Put(out, t, "sequence", sequence.bytes);
    Input bad;
    fixed(bad, {0x7B, 5});
    fixed(bad, {0x7B, 0});
    fixed(bad, {0x7B, 0});
    bad.bytes.insert(bad.bytes.end(), {0, 5, 10, 3, 0, 0, 0, 1, 0, 0, 0, 0, 0x3A});  // a cut 0x70
    bad.bytes.insert(bad.bytes.end(), {0, 8, 3, 0, 0, 0});  // a cut 0x6E
    fixed(bad, effect(9, 0, 0, false));
    fixed(bad, {0x54, 1, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0});
    fixed(bad, {0x7B, 255});
    bad.Step({1, 100, 100}).Step({4, 13}).Step({5, 15});
    Put(out, t, "badsequence", bad.bytes);
}

// The popup target's input (fuzz/popup_help_fuzz.cpp): records of a selector and its bytes.
struct PopupInput {
    std::vector<uint8_t> bytes;
    // A 0xB7 as the test server sends it; pick 0 the mobile, 2 an unknown serial, 3 its own.
    PopupInput& Help(uint8_t pick, const std::vector<uint8_t>& m) {
        bytes.insert(bytes.end(), {0, uint8_t(m.size() - 3), pick});
        bytes.insert(bytes.end(), m.begin() + 3, m.end());
        return *this;
    }
    PopupInput& Step(std::initializer_list<uint8_t> record) {
        bytes.insert(bytes.end(), record);
        return *this;
    }
};

void PopupHelpSeeds(const std::string& out) {
    const std::string t = "popup_help";
    const std::vector<uint8_t> help = testshard::BuildPopupHelp(0x55, testshard::PopupHelpText(0x55));
    // Open, scroll by both arrows, the thumb and the track, drag, then leave with the mouse.
    PopupInput scroll;
    scroll.Help(0, help).Step({2, 1}).Step({2, 0x31}).Step({3, 40}).Step({3, 0xE0}).Step({4, 70}).Step({5, 10, 10, 30, 20});
    scroll.Step({6, 0, 0}).Step({8});
    Put(out, t, "scroll", scroll.bytes);
    // Persistent then not, sticky, replaced, closed, the hostile forms.
    PopupInput rules;
    rules.Help(0, help).Step({1, 3}).Help(0, testshard::BuildPopupHelp(0x55, u"second")).Step({1, 5});
    rules.Help(0, testshard::BuildPopupHelp(0x55, u"third")).Step({7}).Step({8});
    for (const auto& m : testshard::HostilePopupHelps(0x77)) rules.Help(3, m);
    rules.Step({1, 0}).Help(0, help);
    Put(out, t, "rules", rules.bytes);
}

// The chat box target: a flags byte (wrap, list mode, maximum lines), then records of a selector
// and its data; a text is a length byte and one byte per unit (an index into the target's alphabet:
// 0 'a', 1 'b', 2 ' ', 3 '$', 4 a unit without a glyph, 5 a CJK unit, 6 'z', 7 a line feed).
void ChatBoxSeeds(const std::string& out) {
    const std::string t = "chat_box";
    auto text = [](std::vector<uint8_t>& v, std::initializer_list<uint8_t> units) {
        v.push_back(uint8_t(units.size()));
        v.insert(v.end(), units);
    };
    // A wrapped log of eight lines: twelve lines (one long), scrolled up, stepped, to the bottom,
    // resized and cleared.
    std::vector<uint8_t> log{uint8_t(1 | 7 << 2)};
    for (uint8_t i = 0; i < 12; ++i) {
        log.push_back(0);
        if (i == 5)
            text(log, {0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2});
        else
            text(log, {0, uint8_t(i % 2), 6});
        log.insert(log.end(), {uint8_t(i * 9), 0, 1, 1});
    }
    log.insert(log.end(), {5, 0, 6, 1, 6, 0, 7, 20, 40, 5, 1, 8, 5, 5, 150, 60, 13, 1, 3});
    Put(out, t, "log", log);
    // An input line of one line: focus, typed units, keys of every kind, a "$" text taken and one
    // refused, appended text, Escape.
    std::vector<uint8_t> input{uint8_t(0 << 2)};
    input.push_back(0);
    text(input, {});
    input.insert(input.end(), {0, 0xFF, 0xFF, 0});
    input.insert(input.end(), {11, 1, 4, 'h', 4, 'i', 4, ' ', 4, 0xE9, 4, 0, 4, 4, 4, 6, 4, 10, 4, 8, 4, 'x', 4, 2});
    input.push_back(9);
    text(input, {0, 1, 6});
    input.insert(input.end(), {1, 1});
    input.push_back(10);
    text(input, {2, 0});
    input.insert(input.end(), {1, 0});
    input.insert(input.end(), {4, 2, 11, 0, 4, 3});
    Put(out, t, "input-line", input);
    // A clickable list with repeated entries, removals, the pointer over it and clicks, the popup
    // mode, and a menu of twenty items scrolled, clicked, shrunk and closed.
    std::vector<uint8_t> list{uint8_t(2 | 31 << 2)};
    for (uint8_t i = 0; i < 6; ++i) {
        list.push_back(1);
        text(list, {uint8_t(i % 3), 6});
        list.insert(list.end(), {uint8_t(i), 0, 0, 0});
    }
    list.push_back(2);
    text(list, {1, 6});
    list.insert(list.end(), {12, 10, 95, 0, 12, 10, 95, 1, 12, 10, 5, 2, 13, 1, 13, 0});
    list.insert(list.end(), {14, 20});
    for (uint8_t i = 0; i < 20; ++i) text(list, {uint8_t(i % 8), 0, 6});
    list.push_back(1);
    list.insert(list.end(), {15, 0, 1, 15, 1, 15, 2, 15, 2, 15, 3, 15, 5, 60, 80, 15, 4, 14, 1});
    text(list, {0});
    list.push_back(0);
    Put(out, t, "list-and-menu", list);
}

// The translation replies target's input: the seed of the receive sizes, then replies as the
// server writes them (the id, two words, the text and its zero unit): two whole ones for the
// waiting requests 1 and 2, one for an unknown id, and one of more than 1,024 bytes that is cut.
void TranslationReplySeeds(const std::string& out) {
    const std::string t = "translation_replies";
    auto reply = [](int32_t id, const std::u16string& text) {
        return LanguageTranslationServer::EncodeRequest(id, 0x750064, 0x750065, text.c_str());
    };
    std::vector<uint8_t> two = {5};
    for (const auto& r : {reply(1, u"[deu] guten tag"), reply(2, u"[deu] hallo"), reply(99, u"?")})
        two.insert(two.end(), r.begin(), r.end());
    Put(out, t, "replies", two);
    std::vector<uint8_t> cut = {9};
    const std::vector<uint8_t> longOne = reply(1, std::u16string(600, u'x'));
    const std::vector<uint8_t> after = reply(2, u"after");
    cut.insert(cut.end(), longOne.begin(), longOne.end());
    cut.insert(cut.end(), after.begin(), after.end());
    Put(out, t, "overlong", cut);
}

// prof.txt: the forged file, the hostile one and a few categories of the large one.
void ProfessionFileSeeds(const std::string& out) {
    const std::string t = "profession_file";
    auto bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
    Put(out, t, "forged", bytes(forge::ProfessionFileText(forge::DemoProfessions())));
    Put(out, t, "hostile", bytes(forge::HostileProfessionFileText()));
    Put(out, t, "large", bytes(forge::LargeProfessionFileText(40)));
}

// The live profession screen: down to a profession and a drag; the advanced choice with a field
// and a row; the accept and the back arrow.
void ProfessionScreenSeeds(const std::string& out) {
    const std::string t = "profession_screen";
    // A click at a place: selector 0, the place's index, any second byte.
    auto at = [](uint8_t place) { return std::vector<uint8_t>{0, place, 0}; };
    auto join = [](std::initializer_list<std::vector<uint8_t>> parts) {
        std::vector<uint8_t> v;
        for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
        return v;
    };
    Put(out, t, "profession-drag",
        join({at(0), at(0), {2, 6, 0}, {4, 12, 0}, {5, 3}, {3, 12, 0}, at(5), at(4), {7, 1}}));
    Put(out, t, "advanced-list", join({at(3), at(13), {2, 17, 0}, {5, 3}, {3, 17, 0}, at(14), at(21), {7, 0}}));
    Put(out, t, "notify", join({{6, 7}, {6, 10}, {6, 0}, {6, 11}, {6, 12}, {8}, at(22)}));
}

// The messenger windows' input (fuzz/messenger_windows_fuzz.cpp): stream pieces between a user's
// steps. A line is UTF-16LE ended by a zero unit.
struct MessengerInput {
    std::vector<uint8_t> bytes;
    // The line's bytes handed over in pieces of at most cut bytes.
    MessengerInput& Line(const std::string& text, size_t cut = 200) {
        std::vector<uint8_t> b;
        for (unsigned char c : text) b.insert(b.end(), {c, 0});
        b.insert(b.end(), {0, 0});
        for (size_t i = 0; i < b.size(); i += cut) {
            const size_t n = std::min(cut, b.size() - i);
            bytes.push_back(0);
            bytes.push_back(uint8_t(n - 1));
            bytes.insert(bytes.end(), b.begin() + long(i), b.begin() + long(i + n));
        }
        return *this;
    }
    MessengerInput& Step(std::initializer_list<uint8_t> record) {
        bytes.insert(bytes.end(), record);
        return *this;
    }
};

// Mail i of a list, with its id and every header the list sends.
std::string MailText(int id, int i) {
    return std::to_string(id) + "\r\nTo: <a@x> \"" + std::string(i % 3 ? "Ann" : "") + "\" ()\r\nFrom: <b" +
           std::to_string(i % 2) + "@x> \"Bo" + std::to_string(i % 2) + "\" ()\r\nDate: Tue Mar  " +
           std::to_string(1 + i % 9) + " 10:00:00 2026\r\nSubject: s" + std::to_string(id) + "\r\nRead: " +
           std::to_string(i % 2) + "\r\n";
}

std::string MailList(int first, int count) {
    std::string t = "/s\r\n";
    for (int i = 0; i < count; ++i) t += MailText(first + i, i);
    return t;
}

// A long list in few bytes: every thirtieth mail with all its headers, the others only their id and
// recipient (the mailbox groups by the recipient's name), so that the inputs grown from it stay
// small: an input costs about its length, and a list of 300 full mails made the fuzzer's inputs
// 10-20 KB on average (130-250 a second alone), where a piece of the list tests the same code.
std::string ShortMailList(int first, int count) {
    std::string t = "/s\r\n";
    for (int i = 0; i < count; ++i) {
        if (i % 30 == 0) {
            t += MailText(first + i, i / 30);
            continue;
        }
        t += std::to_string(first + i) + "\r\nTo: \"" + std::string(i % 3 ? "Ann" : "") + "\"\r\n";
    }
    return t;
}

void MessengerWindowsSeeds(const std::string& out) {
    const std::string t = "messenger_windows";
    const std::string book = "/b\r\n<b0@x> \"Bo0\" (pal)\r\n<b1@x> \"Bo1\" (\x01)\r\n<c@x> \"Cy\" ()\r\n.\r\n";
    // Mailbox open, a list in pieces, a group opened, a range, delete and OK, a new list meanwhile.
    MessengerInput mail;
    mail.Step({1, 0}).Line(MailList(10, 8), 37).Line(book).Step({2, 0}).Step({2, 0x21}).Step({2, 0xA3});
    mail.Step({4, 0, 8}).Line(MailList(12, 5)).Step({5, 0}).Step({9});
    Put(out, t, "mail", mail.bytes);
    // Read, reply and forward waiting for bodies, the bodies (one DEAD), keys, a paste, send.
    MessengerInput compose;
    compose.Step({1, 0}).Line(MailList(20, 4)).Line(book).Step({2, 0}).Step({2, 0x20}).Step({4, 0, 15});
    compose.Line("/r\r\n20\r\nTo: x\r\n\r\nhello\r\n.\r\n").Step({4, 0, 7}).Line("/r\r\n20\r\nTo: x\r\n\r\nhi\r\n.\r\n");
    compose.Step({6, 0, 'a', 0}).Step({6, 0, 13, 0}).Step({6, 0x40, 6, 'a', 0, 13, 0, 'b', 0}).Step({6, 0x80, 'z', 0});
    compose.Step({6, 0x20, 0x25, 0}).Step({4, 2, 14}).Step({9}).Step({4, 2, 6}).Line("/r\r\n21\r\nDEAD\r\n");
    Put(out, t, "compose", compose.bytes);
    // The book, the picker from a new mail, picks, a description edited, right-clicks.
    MessengerInput books;
    books.Step({1, 0}).Line(book).Step({1, 3}).Step({3, 1}).Step({4, 3, 11}).Step({6, 0, 'q', 0}).Step({5, 0});
    books.Step({1, 4}).Step({4, 2, 0}).Step({3, 0x82}).Step({4, 4, 3}).Step({4, 2, 6}).Step({8, 2}).Step({5, 1});
    books.Step({1, 7, 15, 8}).Step({'s', 0, 'u', 0, 'b', 0, 'n', 0}).Step({9}).Step({8, 0});
    Put(out, t, "book", books.bytes);
    // The web page, its history, the GM chat request, lines and its end.
    MessengerInput web;
    web.Step({1, 1}).Line("/h\r\n<TITLE>T</TITLE><BODY><A HREF=\"#x\">x</A><A NAME=\"x\">n</A></BODY>").Step({4, 5, 5});
    web.Line("/f\r\n").Step({9}).Line("/i 7 GM One").Step({5, 0}).Line("/m hi").Line("/e ").Step({5, 0}).Step({9});
    Put(out, t, "web", web.bytes);
    // Hostile: a long list past the table, scrolling, long fields.
    MessengerInput big;
    big.Step({1, 0}).Line(ShortMailList(1, 300), 255).Step({7, 1}).Step({7, 3}).Step({7, 0, 200}).Step({2, 0});
    big.Line("/s\r\n5\r\nTo: <" + std::string(400, 'a') + "> \"" + std::string(400, 'n') + "\r\nSubject: " +
             std::string(600, 's') + "\r\n").Step({9});
    Put(out, t, "hostile", big.bytes);
}

// The messenger targets: a list, a body, a book, a line and a date for the store's parsers; the
// stand-in's answers as a stream (token first); greeting cards of the player, another, an NPC.
std::vector<uint8_t> Units(uint8_t first, const std::u16string& text, bool zero) {
    std::vector<uint8_t> v{first};
    for (char16_t c : text) {
        v.push_back(uint8_t(c & 0xFF));
        v.push_back(uint8_t(c >> 8));
    }
    if (zero) v.insert(v.end(), {0, 0});
    return v;
}

void MessengerSeeds(const std::string& out) {
    const std::u16string list = u"\r\n1\r\nTo: <4242@m> \"Me\"\r\nFrom: <7@m> \"Yso\"\r\nDate: Mon Jan  5 09:15:00 2026 +0000"
                                u"\r\nSubject: Hi\r\nRead: 0\r\n2\r\nTo: <4242@m>\r\nFrom: \"0\"<0@0>(0)\r\n"
                                u"Subject: NEW_ADDRESS\r\nRead: 0\r\n";
    Put(out, "messenger_store", "list", Units(0, list, false));
    Put(out, "messenger_store", "body", Units(1, u"1\r\nTo: <a@b>\r\n\r\nhello\r\n.\r\n", false));
    Put(out, "messenger_store", "dead", Units(1, u"2\r\nDEAD\r\n", false));
    Put(out, "messenger_store", "book", Units(2, u"\r\n<7@m> \"Yso\" (weaver)\r\n<1@m> \"Staff\" (\x01s)\r\n.\r\n", false));
    Put(out, "messenger_store", "line", Units(3, u"<7@m> \"Yso\" (weaver)", false));
    Put(out, "messenger_store", "date", Units(4, u"Tue Mar  3 10:00:00 2026 -0230", false));
    std::vector<uint8_t> stream = {7, 1};
    for (const std::u16string& line : {std::u16string(u"TKN"), std::u16string(u"/b\r\n<7@m> \"Yso\" ()\r\n.\r\n"),
                                       u"/s" + list, std::u16string(u"/i 7 GM One"), std::u16string(u"/m hello"),
                                       std::u16string(u"/e "), std::u16string(u"/K notice\r\nrest"),
                                       std::u16string(u"/p"), std::u16string(u"/h\r\n<B>page</B>")}) {
        const std::vector<uint8_t> u = Units(0, line, true);
        stream.insert(stream.end(), u.begin() + 1, u.end());
    }
    Put(out, "messenger_link", "session", stream);
    std::vector<uint8_t> cards = {1};
    for (const std::vector<uint8_t>& c : {std::vector<uint8_t>{8, 0, 0, 1, 0, 0, 0, 0x10, 0x92},
                                          std::vector<uint8_t>{8, 0, 0, 1, 0, 0, 0, 0x10, 0x93},
                                          std::vector<uint8_t>{8, 0, 0, 0, 5, 0, 0, 0, 7},
                                          std::vector<uint8_t>{8, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF},
                                          std::vector<uint8_t>{3, 0, 0, 1}})
        cards.insert(cards.end(), c.begin(), c.end());
    Put(out, "messenger_card", "cards", cards);
}

// The surroundings messages with ticks, scrolls and closes; sound items with calls; songs.
void AudioSeeds(const std::string& out) {
    Put(out, "surroundings", "rain", {1, 1, 30, 20, 5, 5, 5, 6, 3, 0xFD, 5, 0, 9, 5, 7, 5, 5, 1, 0, 0, 0});
    Put(out, "surroundings", "drag", {4, 0x0E, 0xED, 2, 0, 5, 0, 0, 0, 0, 0, 1, 0x03, 0xE8, 0x03, 0xE8, 0xFB, 0, 0, 0,
                                      9, 0x03, 0xEB, 0x03, 0xE9, 0xEC, 5, 5});
    Put(out, "surroundings", "light-time-music", {0, 12, 3, 25, 61, 30, 2, 0, 8, 1, 254, 3, 0xF6, 1, 1, 80, 0, 5});
    Put(out, "sound_calls", "plays", {3, 0x10, 0x27, 0x64, 0x00, 0x00, 0x01, 0, 1, 0, 0, 3, 5, 7, 40, 5, 0, 2, 5, 5,
                                      0xFF, 1, 7, 7, 7, 40, 6, 6, 5, 7, 200});
    Put(out, "sound_calls", "ambient", {0x83, 0x20, 0x4E, 0x20, 0x4E, 0x20, 0x4E, 2, 0, 6, 6, 2, 1, 6, 2, 0, 2, 2, 6,
                                        7, 255, 5, 3, 0, 3, 1, 6, 8, 5, 9, 6, 3, 0, 1, 0, 0, 1, 2, 0xFF, 6, 6});
    Put(out, "song_file", "opening", forge::SongBytes(8));
    Put(out, "song_file", "combat", forge::SongBytes(38));
    Put(out, "song_file", "damaged", forge::DamagedSongBytes());
}

// Small movies of each listed codec family (the decoders take what they can of the made-up
// payloads), with PCM and ADPCM sound.
void AviSeeds(const std::string& out) {
    auto video = [](uint32_t compression, uint16_t bits, int w, int h, size_t bytes) {
        forge::AviVideoTrack v;
        v.compression = compression;
        v.bitCount = bits;
        v.width = w;
        v.height = h;
        for (int n = 0; n < 3; ++n) {
            std::vector<uint8_t> f(bytes);
            for (size_t i = 0; i < f.size(); ++i) f[i] = uint8_t(i * 37 + n * 11);
            v.frames.push_back(std::move(f));
        }
        return v;
    };
    auto sound = [](uint16_t tag, uint16_t channels, uint16_t bits) {
        forge::AviSoundTrack s;
        s.formatTag = tag;
        s.channels = channels;
        s.bits = bits;
        s.rate = 11025;
        for (int n = 0; n < 3; ++n) s.chunks.emplace_back(256, uint8_t(0x40 + n));
        return s;
    };
    const auto raw = video(0, 24, 16, 12, 16 * 12 * 3);
    const auto pcm = sound(1, 1, 16), pcm8 = sound(1, 2, 8), adpcm = sound(2, 1, 4), ima = sound(0x11, 1, 4);
    Put(out, "avi", "rawvideo-pcm", forge::AviBytes(&raw, &pcm));
    Put(out, "avi", "rawvideo-pcm8", forge::AviBytes(&raw, &pcm8));
    const auto rle = video(1, 8, 16, 12, 40);
    Put(out, "avi", "msrle-adpcm", forge::AviBytes(&rle, &adpcm));
    const auto cram = video(forge::AviFourCC("CRAM"), 16, 16, 12, 64);
    Put(out, "avi", "msvideo1-ima", forge::AviBytes(&cram, &ima));
    const auto cvid = video(forge::AviFourCC("cvid"), 24, 16, 12, 80);
    Put(out, "avi", "cinepak", forge::AviBytes(&cvid, nullptr));
    const auto mjpg = video(forge::AviFourCC("MJPG"), 24, 16, 12, 90);
    Put(out, "avi", "mjpeg", forge::AviBytes(&mjpg, nullptr));
}

// Movie files (the forged intro; a short one of every tag and coding) and sound payloads of each
// coding (the first byte: coding 0, 7, 10 by its low bits, stereo by bit 2).
void MovieSeeds(const std::string& out) {
    // The intro's form in little: each section's first two frames with a short sound chunk each.
    std::vector<uint8_t> intro;
    forge::AppendMovieChunk(intro, "SCHl", forge::SoundHeaderFor(1, 22050, 0));
    const std::vector<forge::ForgedMovieChunk> sections[3] = {forge::ForgePaletteSection(), forge::ForgeBlockSection(),
                                                             forge::ForgeMacroblockSection()};
    forge::AdpcmHistory ih;
    forge::ImaHistory iima;
    for (int s = 0; s < 3; ++s) {
        if (s == 1) forge::AppendMovieChunk(intro, "SCHl", forge::SoundHeaderFor(1, 22050, 7));
        if (s == 2) forge::AppendMovieChunk(intro, "CSt2", {0, 0, 0, 0});
        for (size_t i = 0; i < 2; ++i) {
            const auto t = forge::Tone(440.0 * (s + 1), 28 * 4, 8000);
            std::vector<int16_t> st;
            for (int16_t v : t) st.insert(st.end(), {v, v});
            forge::AppendMovieChunk(intro, "SCDl",
                                    s == 0 ? forge::PcmPayload(t, 1)
                                           : s == 1 ? forge::AdpcmPayload(t, 1, ih, 7, static_cast<int32_t>(i))
                                                    : forge::ImaPayload(st, iima));
            const bool forged = i < sections[s].size() && sections[s][i].payload.size() < 16384;
            const std::vector<uint8_t> frame = forged ? forge::MovieChunk(sections[s][i].tag, sections[s][i].payload)
                                                      : forge::MovieChunk("VKey", std::vector<uint8_t>(8, 0));
            intro.insert(intro.end(), frame.begin(), frame.end());
        }
    }
    forge::AppendMovieChunk(intro, "SEND", {});
    Put(out, "movie_file", "intro", intro);
    std::vector<uint8_t> small;
    forge::AppendMovieChunk(small, "SCHl", forge::SoundHeaderFor(2, 11025, 7));
    forge::AdpcmHistory h;
    const std::vector<int16_t> tone = forge::Tone(500, 2 * 28 * 20, 6000);
    const char videoTags[][5] = {"VKey", "yeKV", "VDlt", "tlDV", "klBV", "VBl2", "VMbk", "VMb2"};
    for (int i = 0; i < 8; ++i) {
        const std::vector<uint8_t> sound = forge::AdpcmPayload(tone, 2, h, 13);
        if (i % 2)
            forge::AppendMovieChunk(small, "1SNd", sound);
        else
            forge::AppendMovieChunk(small, "SCDl", sound);
        forge::AppendMovieChunk(small, videoTags[i], std::vector<uint8_t>(24, static_cast<uint8_t>(i)));
        if (i == 3) forge::AppendMovieChunk(small, "SCCl", {1, 2, 3});
        if (i == 5) forge::AppendMovieChunk(small, "CSt2", {0, 0, 0, 0});
    }
    forge::AppendMovieChunk(small, "SCEl", {});
    Put(out, "movie_file", "tags", small);
    std::vector<uint8_t> pcm = {0};
    const auto p = forge::PcmPayload(forge::Tone(300, 400, 9000), 1);
    pcm.insert(pcm.end(), p.begin(), p.end());
    Put(out, "movie_sound", "pcm", pcm);
    std::vector<uint8_t> adpcm = {1 | 4};
    const auto a = forge::AdpcmPayload(tone, 2, h, 9, 2);
    adpcm.insert(adpcm.end(), a.begin(), a.end());
    Put(out, "movie_sound", "adpcm-stereo", adpcm);
    forge::ImaHistory ima;
    std::vector<uint8_t> im = {2};
    const auto b = forge::ImaPayload(tone, ima);
    im.insert(im.end(), b.begin(), b.end());
    Put(out, "movie_sound", "ima", im);
}

// The options screen's section target: a text count, each text as a length and its bytes, then
// records of a selector and its data (fuzz/options_section_fuzz.cpp).
void OptionsSectionSeeds(const std::string& out) {
    const std::string t = "options_section";
    const std::vector<std::u16string> texts = forge::OptionsLanguageSection().texts;
    std::vector<uint8_t> v{uint8_t(texts.size())};
    for (const std::u16string& text : texts) {
        const size_t n = std::min<size_t>(text.size(), 255);
        v.push_back(uint8_t(n));
        for (size_t i = 0; i < n; ++i) v.push_back(uint8_t(text[i] < 32 || text[i] > 255 ? '?' : text[i]));
    }
    Put(out, t, "forged", v);
    // Tabs by their pixels, the long tab scrolled by both arrows and the thumb, a slider dragged,
    // a colour picked and cancelled, defaults, apply.
    std::vector<uint8_t> walk = v;
    const uint8_t steps[] = {0, 10, 45, 5, 6, 3, 1, 3, 1, 3, 0, 4, 200, 5, 1, 1, 25, 53, 200, 53, 5, 2,
                             0, 25, 37, 6, 40, 0, 25, 43, 6, 255, 2, 23, 2, 22, 5, 9, 2, 1, 2, 3, 2, 4, 7};
    walk.insert(walk.end(), std::begin(steps), std::end(steps));
    Put(out, t, "walk", walk);
    // A header whose tab is a letter, a row before any header, a cut text.
    Put(out, t, "broken", {5, 1, 'r', 1, 0, 2, 1, 'A', 1, 'x', 3, 'L', 2, 10});
}

// The options save target: "mv.cfg" texts.
void ConfigOptionsSeeds(const std::string& out) {
    const std::string t = "config_options";
    Put(out, t, "default", Text(forge::DefaultConfigText()));
    Put(out, t, "kept",
        Text("JournalPath=journal/saved\r\nsound=off\r\nSoundVol=200\r\nAcctPassword=x\r\nRememberAcctPW=on\r\n"
             ";------------------------------\r\nMusic=off\r\nChatColorInput=#f0f0f0\r\nHighlightColorEnemy=77\r\n"
             "use565=on\r\nGamePlayWindowSize=800x600\r\n\r\n\r\n"));
    Put(out, t, "long", Text("X=" + std::string(300, 'v') + "\nLanguage=" + std::string(600, 'L') + "\n"));
}

// The course map's density file: the forged island whole and in part, a flat window, a cut file;
// and the spellbook messages' sessions (fuzz/spellbook_messages_fuzz.cpp).
void SpellbookSeeds(const std::string& out) {
    auto window = [](uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2, uint8_t w, uint8_t h) {
        return std::vector<uint8_t>{uint8_t(x1 >> 8), uint8_t(x1), uint8_t(y1 >> 8), uint8_t(y1), uint8_t(x2 >> 8),
                                    uint8_t(x2),      uint8_t(y2 >> 8), uint8_t(y2), w, h};
    };
    const std::vector<uint8_t> island = forge::DensityBytes(forge::kDensityWidth, forge::kDensityHeight, &forge::DensityLand);
    auto with = [&](std::vector<uint8_t> head, const std::vector<uint8_t>& file, size_t cut = 0) {
        head.insert(head.end(), file.begin(), file.end() - std::ptrdiff_t(std::min(cut, file.size())));
        return head;
    };
    Put(out, "course_rle", "whole", with(window(0, 0, 5120, 4096, 199, 159), island));
    Put(out, "course_rle", "part", with(window(1000, 800, 3000, 2400, 255, 255), island));
    Put(out, "course_rle", "flat", with(window(1000, 0, 1000, 4096, 40, 40), island));
    Put(out, "course_rle", "cut", with(window(0, 0, 5120, 4096, 99, 79), island, island.size() / 2));
    // Sessions: pins from the server, clicks and a drag, the radar stepped, icons, editor ids.
    std::vector<uint8_t> pins;
    for (uint8_t i = 0; i < 4; ++i) pins.insert(pins.end(), {0x11, 0x40, 0, 3, 0, 1, 0, 0, uint8_t(20 + 30 * i), 0, 40});
    Put(out, "spellbook_messages", "pins", pins);
    Put(out, "spellbook_messages", "clicks",
        {9, 40, 40, 10, 40, 40, 13, 255, 13, 255, 9, 70, 40, 10, 70, 40, 13, 255, 11, 55, 40, 9, 70, 40, 12, 90, 60,
         12, 200, 200, 10, 200, 200, 13, 10});
    Put(out, "spellbook_messages", "radar", {15, 2, 15, 2, 15, 4, 13, 255, 13, 255, 15, 0});
    // The book: turns, a tab, a name clicked, an icon pulled out, a double click that casts, spells
    // of amounts 33, 65 and 0 put in by 0x25, the book opened again by 0x24.
    auto bookSpell = [](uint8_t serial, uint16_t amount) {
        return std::vector<uint8_t>{5, 0x40, 0, 0x02, serial, 0x1F, 0x2E, 0, uint8_t(amount >> 8), uint8_t(amount),
                                    0, 0, 0, 0, 0x40, 0, 0x02, 0, 0, 0};
    };
    std::vector<uint8_t> book = {29, 0, 0, 29, 0, 0, 29, 2, 3, 25, 45, 35, 26, 45, 35, 13, 255, 13, 255, 29, 3, 9,
                                 25, 50, 40, 28, 60, 50, 26, 60, 50, 25, 50, 40, 26, 50, 40, 25, 50, 40, 26, 50, 40};
    for (const auto& [serial, amount] : {std::pair<uint8_t, uint16_t>{0x50, 33}, {0x51, 65}, {0x52, 0}}) {
        const std::vector<uint8_t> m = bookSpell(serial, amount);
        book.insert(book.end(), m.begin(), m.end());
    }
    book.insert(book.end(), {36, 0, 0, 0, 0, 0xFF, 0xFF, 29, 1, 0, 29, 3, 200});
    Put(out, "spellbook_messages", "book", book);
    Put(out, "spellbook_messages", "icons", {14, 3, 10, 10, 14, 3, 11, 11, 14, 67, 1, 1, 14, 17, 50, 50});
    Put(out, "spellbook_messages", "general",
        {2, 11, 0, 1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 5, 3, 1, 3, 0xF0, 3, 0xDC, 3, 0, 0, 0,
         0, 0, 8, 3, 1, 0, 8, 11, 0xFF, 0xFF, 0});
    Put(out, "spellbook_messages", "map", {0x10, 0x40, 0, 3, 0, 0x13, 0x9D, 0, 0, 0, 0, 0x14, 0, 0x10, 0, 8, 0, 8, 0,
                                           0x30, 0x40, 0, 3, 0, 0x13, 0x9D, 0, 10, 0, 10, 0, 10, 0, 10, 0x10, 0, 0x10, 0});
}

// The DCT frame target's input: a mode byte (bit 0: kind 4, bit 1: 32-bit pairs, bit 2: 5-6-5,
// bit 3: colour level 50), then the chunk payload (its 8-byte header first).
void MovieBlockSeeds(const std::string& out) {
    namespace dct = forge::dct;
    dct::YuvPicture p{48, 32, {}, {}, {}};
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 48; ++x) p.y.push_back((x * 3 + y) % 50 - 25 + (x > 20 && x < 30 ? 20 : 0));
    for (int32_t i = 0; i < 24 * 16; ++i) {
        p.cb.push_back(i % 24 - 12);
        p.cr.push_back(i / 24 - 8);
    }
    dct::Kind3Frame k3 = dct::Kind3FromPicture(p, 100);
    k3.macroblocks[0].form = dct::Kind3Form::Flat3;
    k3.macroblocks[1].form = dct::Kind3Form::Flat6;
    k3.macroblocks[2].form = dct::Kind3Form::Flat12;
    k3.macroblocks[3].form = dct::Kind3Form::Other;
    k3.macroblocks[3].other = {9, 9, 9};
    Put(out, "movie_blocks", "kind3_q100", Prefixed(0, dct::EncodeKind3(k3)));
    Put(out, "movie_blocks", "kind3_q0_wide", Prefixed(2, dct::EncodeKind3(dct::Kind3FromPicture(p, 0))));
    dct::Kind4Frame k4 = dct::Kind4FromPicture(p, 100, 1);
    Put(out, "movie_blocks", "kind4_coded", Prefixed(1, dct::EncodeKind4(k4)));
    k4 = dct::Kind4FromPicture(p, 40, 2);
    k4.macroblocks[1].copy = true;
    k4.macroblocks[1].motionX = 15;
    k4.macroblocks[1].motionY = 8;
    k4.macroblocks[4].copy = true;
    k4.macroblocks[2].blocks[0].coefficients = {{0, 200, false}, {3, -200, false}, {40, 1, false}};
    Put(out, "movie_blocks", "kind4_copies_setb", Prefixed(1 | 2 | 4 | 8, dct::EncodeKind4(k4)));
    Put(out, "movie_blocks", "kind4_q0", Prefixed(1, dct::EncodeKind4(dct::Kind4FromPicture(p, 0, 3))));
}

// The movie frame target: 4 set-up bytes (double width, caller buffers, 5-6-5, colour level;
// placement flags; sizes), then frames of a kind byte, a 16-bit length and the payload.
void MovieFrameSeeds(const std::string& out) {
    auto movie = [](std::vector<uint8_t> setup, const std::vector<std::pair<uint8_t, std::vector<uint8_t>>>& frames) {
        for (const auto& [kind, payload] : frames) {
            setup.push_back(kind);
            setup.push_back(uint8_t(payload.size()));
            setup.push_back(uint8_t(payload.size() >> 8));
            setup.insert(setup.end(), payload.begin(), payload.end());
        }
        return setup;
    };
    // A 40 x 24 picture with a disc that moves, through every command form it can use.
    auto picture = [](int t) {
        std::vector<uint8_t> p(40 * 24);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 40; ++x) {
                const int dx = x - 8 - 4 * t, dy = y - 12;
                p[size_t(y * 40 + x)] = dx * dx + dy * dy < 30 ? uint8_t(200 + (x & 3)) : uint8_t((x + 4 * t) / 4 + (y < 6 ? x * 7 % 5 : 0));
            }
        return p;
    };
    forge::KeyFrameSymbols key;
    key.width = 40;
    key.height = 24;
    key.passedField = true;
    for (int i = 0; i < 256; ++i) key.palette.push_back({uint8_t(i), uint8_t(i * 3), uint8_t(255 - i)});
    key.commands = forge::CompressPicture(picture(0));
    const std::vector<uint8_t> keyBytes = forge::WriteKeyFrame(key);
    const forge::MotionSymbol vectors[] = {{0, 0}, {-4, 0}, {4, 0}};
    const forge::DeltaFrameSymbols delta = forge::EncodeDelta(picture(0), picture(1), 40, 24, vectors);
    forge::DeltaFrameSymbols reuse = delta;
    reuse.codeBits = 0;
    const std::vector<uint8_t> deltaBytes = forge::WriteDeltaFrame(delta), reuseBytes = forge::WriteDeltaFrame(reuse);
    const std::string t = "movie_frame";
    Put(out, t, "key-delta", movie({0, 0, 0, 0}, {{1, keyBytes}, {2, deltaBytes}, {2, reuseBytes}}));
    Put(out, t, "wide-lines-centred", movie({1 | 4, 0x20 | 0x4 | 0x8, 0, 0}, {{1, keyBytes}, {2, deltaBytes}}));
    Put(out, t, "caller-buffers", movie({2 | 1 | 8 | 0x30, 0, 0, 0}, {{1, keyBytes}, {2, deltaBytes}}));
    Put(out, t, "stretched", movie({0, 0x40 | 0x80 | 0x10 | 0x1 | 0x2, 90, 250}, {{1, keyBytes}, {2, deltaBytes}}));
    std::vector<uint8_t> cutKey(keyBytes.begin(), keyBytes.begin() + std::ptrdiff_t(keyBytes.size() / 2));
    Put(out, t, "cut", movie({0, 0, 0, 0}, {{2, deltaBytes}, {1, cutKey}, {1, keyBytes}, {2, reuseBytes}}));
    Put(out, t, "blocks", movie({1, 0x4 | 0x8, 0, 0}, {{3, {64, 0, 48, 0, 80, 0, 0, 0, 1, 2, 3}}, {4, {64, 0, 48, 0, 50, 0, 0, 3, 9, 9}}}));
    const std::vector<forge::ForgedMovieChunk> section = forge::ForgePaletteSection();
    Put(out, t, "section-start", movie({0, 0, 0, 0}, {{1, section[0].payload}, {2, section[1].payload}}));
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: seed_corpus OUT_DIR\n");
        return 2;
    }
    const std::string out = argv[1];
    DataCacheSeeds(out);
    MessengerSeeds(out);
    SpeechListSeeds(out);
    ConfigSeeds(out);
    MacroSeeds(out);
    ArtSeeds(out);
    CursorArtSeeds(out);
    IffSeeds(out);
    FontSeeds(out);
    WorldDataSeeds(out);
    NetStreamSeeds(out);
    GraphicTableSeeds(out);
    ObjectRecordSeeds(out);
    DesktopSeeds(out);
    SkillGroupSeeds(out);
    SkillWindowSeeds(out);
    CommerceBookSeeds(out);
    ShardDescriptionSeeds(out);
    WorldMessageSeeds(out);
    LoginRoadSeeds(out);
    ItemSessionSeeds(out);
    SpeechDispatchSeeds(out);
    ChatWindowSeeds(out);
    SceneLightSeeds(out);
    PopupHelpSeeds(out);
    GenericGumpSeeds(out);
    ServerWindowsSeeds(out);
    ChatBoxSeeds(out);
    HtmlDocumentSeeds(out);
    CityTextSeeds(out);
    CreationScreenSeeds(out);
    MailDateSeeds(out);
    TranslationReplySeeds(out);
    ProfessionFileSeeds(out);
    AppearanceScreenSeeds(out);
    ProfessionScreenSeeds(out);
    CharacterSessionSeeds(out);
    CommerceMessagesSeeds(out);
    MessengerWindowsSeeds(out);
    AudioSeeds(out);
    MovieSeeds(out);
    OptionsSectionSeeds(out);
    ConfigOptionsSeeds(out);
    SpellbookSeeds(out);
    MovieBlockSeeds(out);
    MovieFrameSeeds(out);
    AviSeeds(out);
    return g_ok ? 0 : 1;
}
