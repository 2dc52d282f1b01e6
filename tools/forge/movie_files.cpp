/*
 * Assembles a complete test movie from three video sections and a matching tone for each, then
 * writes it to disk with its subtitles. Each video chunk is preceded by one sound chunk, and the
 * sound coding changes with the section: PCM, two-tap ADPCM, then IMA ADPCM. The layout gathered
 * while the sections are counted gives the subtitles their frame ranges, so the movie has to be
 * built first.
 */
#include "forge/movie_files.h"

#include <filesystem>

#include "forge/forge.h"
#include "forge/movie_encoder_sound.h"
#include "forge/movie_sections.h"

namespace forge {

namespace {

std::vector<uint8_t> Chunk(const char* tag, const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> out(tag, tag + 4);
    // The length counts the 8 bytes of tag and length as well, so a payload of 4 bytes is stored
    // as 12.
    const uint32_t length = static_cast<uint32_t>(payload.size() + 8);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(length >> (8 * i)));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

void Append(std::vector<uint8_t>& file, const std::vector<uint8_t>& chunk) {
    file.insert(file.end(), chunk.begin(), chunk.end());
}

// A stand-in video chunk for a section whose frames are not forged yet: a key frame of one pixel's
// worth of bytes, so that the loop still paces a frame per sound chunk.
ForgedMovieChunk FillerFrame() {
    ForgedMovieChunk c;
    c.tag = {'V', 'K', 'e', 'y'};
    c.payload = {0, 0, 0, 0, 0, 0, 0, 0};
    return c;
}

}  // namespace

// The array reference accepts only five chars, which a four-letter literal is with its terminator;
// the terminator is not written.
std::vector<uint8_t> MovieChunk(const char (&tag)[5], const std::vector<uint8_t>& payload) { return Chunk(tag, payload); }
std::vector<uint8_t> MovieChunk(const std::array<char, 4>& tag, const std::vector<uint8_t>& payload) {
    return Chunk(tag.data(), payload);
}
void AppendMovieChunk(std::vector<uint8_t>& file, const char (&tag)[5], const std::vector<uint8_t>& payload) {
    Append(file, Chunk(tag, payload));
}

std::vector<uint8_t> IntroMovieFile(IntroMovieLayout* layoutOut) {
    std::vector<ForgedMovieChunk> sections[3] = {ForgePaletteSection(), ForgeBlockSection(), ForgeMacroblockSection()};
    IntroMovieLayout layout;
    for (int i = 0; i < 3; ++i) {
        if (sections[i].empty()) sections[i].assign(kIntroFillerFrames, FillerFrame());
        layout.sectionFrames[i] = static_cast<uint32_t>(sections[i].size());
        // Read before this section is added to the total, so sections of 10 and 20 frames start at
        // 0 and 10.
        layout.firstFrame[i] = layout.totalFrames;
        layout.totalFrames += layout.sectionFrames[i];
    }
    std::vector<uint8_t> file;
    AppendMovieChunk(file, "SCHl", SoundHeaderFor(1, kIntroRate, 0));
    // Counts on through all the sections and, like the two coder histories below, must stay
    // outside the loops so that each chunk continues the one before.
    uint32_t sample = 0;
    AdpcmHistory adpcm;
    ImaHistory ima;
    for (int section = 0; section < 3; ++section) {
        if (section == 1) AppendMovieChunk(file, "SCHl", SoundHeaderFor(1, kIntroRate, 7));
        if (section == 2) AppendMovieChunk(file, "CSt2", {0, 0, 0, 0});
        uint32_t filter = 0;
        for (const ForgedMovieChunk& video : sections[section]) {
            std::vector<int16_t> tone = Tone(kIntroToneHz[section], kIntroSamplesPerFrame, 8000, sample);
            sample += kIntroSamplesPerFrame;
            if (section == 0) {
                AppendMovieChunk(file, "SCDl", PcmPayload(tone, 1));
            } else if (section == 1) {
                // 52 whole blocks and 7 bytes of a 53rd, the filters in turn from chunk to chunk.
                AppendMovieChunk(file, "SCDl", AdpcmPayload(tone, 1, adpcm, 7, static_cast<int32_t>(filter++ % 4)));
            } else {
                // An IMA byte holds one left and one right code, so the mono tone is doubled into
                // equal channels.
                std::vector<int16_t> stereo;
                for (int16_t v : tone) {
                    stereo.push_back(v);
                    stereo.push_back(v);
                }
                AppendMovieChunk(file, "SCDl", ImaPayload(stereo, ima));
            }
            Append(file, MovieChunk(video.tag, video.payload));
        }
    }
    // The video runs five frames behind the sound written: sound past the last frame lets it end.
    for (uint32_t i = 0; i < kIntroTailChunks; ++i)
        AppendMovieChunk(file, "SCDl", ImaPayload(std::vector<int16_t>(2 * kIntroSamplesPerFrame, 0), ima));
    AppendMovieChunk(file, "SEND", {});
    if (layoutOut) *layoutOut = layout;
    return file;
}

LanguageSectionDesc IntroSubtitleSection(const IntroMovieLayout& layout) {
    LanguageSectionDesc d;
    d.language = "enu";
    d.name = "intro";
    d.charSize = 2;
    const char16_t* texts[3] = {u"Long ago, the realm was young.", u"Cities rose from stone.",
                                u"Now its story is yours."};
    for (int i = 0; i < 3; ++i) {
        d.texts.push_back(texts[i]);
        // A subtitle starts 2 frames into its section and its end value lies 3 short of the next
        // section's start: 100 frames from frame 0 give 2 and 97. Below 5 frames the end would
        // come before the start.
        const int32_t first = static_cast<int32_t>(layout.firstFrame[i] + 2);
        d.frames.push_back({first, first + static_cast<int32_t>(layout.sectionFrames[i]) - 5});
    }
    return d;
}

bool WriteMovieFiles(const std::string& dir, std::string* error) {
    std::error_code ec;
    std::filesystem::create_directories(Join(dir, "music"), ec);
    IntroMovieLayout layout;
    // Fills the layout that the subtitle section reads further down. If the movie cannot be
    // written, the subtitles are not attempted.
    const std::vector<uint8_t> movie = IntroMovieFile(&layout);
    if (!WriteFile(Join(Join(dir, "music"), "intro.wve"), movie, error)) return false;
    return WriteLanguageSection(dir, IntroSubtitleSection(layout), error);
}

}  // namespace forge
