/*
 * Turns language tables and text sections into IFF files and supplies a small demo set of both.
 * WriteLanguageFiles takes the descriptors from the Demo functions, has them serialised in memory
 * and writes the results under the install's language folder, stopping at the first write that
 * fails and leaving the earlier files in place. The order of forms, chunks and fields is the file
 * format, so a change here needs the same change in the reader.
 */
#include "forge/language_files.h"

#include "core/text/language_manager.h"
#include "core/text/language_section.h"
#include "forge/forge.h"
#include "forge/iff_writer.h"

namespace forge {

std::vector<LanguageCodeEntry> DemoLanguageCodes() {
    return {
        {"enu", 101, "English", "United States"},
        {"deu", 100, "German", "Germany"},
        {"jpn", 106, "Japanese", "Japan"},
    };
}

std::vector<LanguageSectionDesc> DemoLanguageSections() {
    std::vector<LanguageSectionDesc> sections;

    LanguageSectionDesc names;
    names.language = "enu";
    names.name = "skilname";
    names.charSize = 1;
    names.texts = {u"Cooking", u"Fishing", u"Tracking", u"Healing"};
    sections.push_back(names);

    // push_back stored a copy, so the same descriptor can be changed here; the section name and
    // the one-byte form carry over from the enu entry.
    names.language = "deu";
    names.texts = {u"Kochen", u"Fischen", u"F\u00e4hrtenlesen", u"Heilen"};
    sections.push_back(names);

    LanguageSectionDesc tips;
    tips.language = "enu";
    tips.name = "gt_0000";
    tips.charSize = 2;
    tips.texts = {u"Close this window", u"Minimize this window", u"Show the help pages"};
    tips.colors = {0xFFFFFF, 0xFFD700, 0x80C0FF};
    tips.fonts = {1, 1, 0};
    // Each key ties a text index to a list of ids of any length: text 1 has two, 1001 and 1002.
    tips.keys = {{0, {1000}}, {1, {1001, 1002}}, {2, {1003}}};
    sections.push_back(tips);

    // Every other section that the client loads at its start, in enu, with a short text each,
    // so that a start finds all of them.
    for (const std::string& name : LanguageManager::preloadedSectionNames()) {
        bool made = false;
        // Compares the name alone, whatever the language, so neither a section made above nor a
        // name repeated in the preload list is added twice.
        for (const LanguageSectionDesc& d : sections) made = made || d.name == name;
        if (made) continue;
        LanguageSectionDesc plain;
        plain.language = "enu";
        plain.name = name;
        plain.charSize = 2;
        plain.texts = {std::u16string(name.begin(), name.end()) + u" text"};
        sections.push_back(plain);
    }
    return sections;
}

std::vector<uint8_t> LanguageCodesFile(const std::vector<LanguageCodeEntry>& codes) {
    IffWriter w;
    w.beginForm(IFF_TAG_DATA);
    w.beginForm(IFF_TAG_LANG);
    w.beginForm(IFF_TAG_WIN3);
    for (const LanguageCodeEntry& c : codes) {
        w.beginChunk(IFF_TAG_CODE);
        w.cstr(c.code);
        w.s32le(static_cast<int32_t>(c.id));
        w.cstr(c.name);
        w.cstr(c.country);
        w.endChunk();
    }
    w.endForm();
    w.endForm();
    w.endForm();
    return w.take();
}

std::vector<uint8_t> LanguageSectionFile(const LanguageSectionDesc& desc) {
    IffWriter w;
    w.beginForm(IFF_TAG_DATA);
    w.beginForm(IFF_TAG_LANG);
    w.beginChunk(IFF_TAG_INFO);
    w.cstr(desc.language);
    w.s32le(desc.charSize);
    w.s32le(0);
    w.cstr(desc.name);
    w.s32le(0);
    w.s32le(static_cast<int32_t>(desc.texts.size()));
    w.endChunk();

    w.beginChunk(IFF_TAG_TEXT);
    for (const std::u16string& t : desc.texts) {
        if (desc.charSize == 1) {
            // The cast keeps only the low byte, so units of a one-byte section must not exceed
            // 0xFF: U+00E4 in the German texts becomes the byte 0xE4.
            for (char16_t unit : t) w.u8(static_cast<uint8_t>(unit));
            w.u8(0);
        } else {
            w.wstr(t);
        }
    }
    w.endChunk();

    if (!desc.colors.empty()) {
        w.beginChunk(IFF_TAG_COLR);
        for (uint32_t c : desc.colors) {
            // Each channel takes a full 32-bit value, so one colour fills 12 bytes: 0xFFD700 is
            // written as 255, 215, 0.
            w.s32le(static_cast<int32_t>((c >> 16) & 0xFF));
            w.s32le(static_cast<int32_t>((c >> 8) & 0xFF));
            w.s32le(static_cast<int32_t>(c & 0xFF));
        }
        w.endChunk();
    }
    if (!desc.fonts.empty()) {
        w.beginChunk(IFF_TAG_FONT);
        for (int32_t f : desc.fonts) w.s32le(f);
        w.endChunk();
    }
    // Both tables have the same shape, so one loop writes them; the pairs hold pointers to spare
    // copying the vectors, and an empty table leaves its chunk out.
    for (const auto& [tagValue, table] :
         {std::make_pair(IFF_TAG_POSN, &desc.positions), std::make_pair(IFF_TAG_TIME, &desc.frames)}) {
        if (table->empty()) continue;
        w.beginChunk(tagValue);
        for (const auto& [a, b] : *table) {
            w.s32le(a);
            w.s32le(b);
        }
        w.endChunk();
    }
    if (!desc.keys.empty()) {
        w.beginChunk(IFF_TAG_TKEY);
        for (const LanguageTextKey& k : desc.keys) {
            w.s32le(k.stringIndex);
            // The count goes before the ids because records differ in length: {1, {1001, 1002}} is
            // written as 1, 2, 1001, 1002.
            w.s32le(static_cast<int32_t>(k.ids.size()));
            for (int32_t id : k.ids) w.s32le(id);
        }
        w.endChunk();
    }
    w.endForm();
    w.endForm();
    return w.take();
}

bool WriteLanguageSection(const std::string& dir, const LanguageSectionDesc& desc, std::string* error) {
    return WriteFile(Join(Join(dir, "language"), desc.name + "." + desc.language), LanguageSectionFile(desc), error);
}

bool WriteLanguageFiles(const std::string& dir, std::string* error) {
    if (!WriteFile(Join(Join(dir, "language"), "langcode.iff"), LanguageCodesFile(DemoLanguageCodes()), error))
        return false;
    for (const LanguageSectionDesc& desc : DemoLanguageSections()) {
        if (!WriteLanguageSection(dir, desc, error)) return false;
    }
    return true;
}

}  // namespace forge
