#include "forge/language_files.h"

#include "core/language_manager.h"
#include "core/language_section.h"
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

std::vector<LanguageSectionSpec> DemoLanguageSections() {
    std::vector<LanguageSectionSpec> sections;

    LanguageSectionSpec names;
    names.language = "enu";
    names.name = "skilname";
    names.charSize = 1;
    names.texts = {u"Cooking", u"Fishing", u"Tracking", u"Healing"};
    sections.push_back(names);

    names.language = "deu";
    names.texts = {u"Kochen", u"Fischen", u"F\u00e4hrtenlesen", u"Heilen"};
    sections.push_back(names);

    LanguageSectionSpec tips;
    tips.language = "enu";
    tips.name = "gt_0000";
    tips.charSize = 2;
    tips.texts = {u"Close this window", u"Minimize this window", u"Show the help pages"};
    tips.colors = {0xFFFFFF, 0xFFD700, 0x80C0FF};
    tips.fonts = {1, 1, 0};
    tips.keys = {{0, {1000}}, {1, {1001, 1002}}, {2, {1003}}};
    sections.push_back(tips);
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

std::vector<uint8_t> LanguageSectionFile(const LanguageSectionSpec& spec) {
    IffWriter w;
    w.beginForm(IFF_TAG_DATA);
    w.beginForm(IFF_TAG_LANG);
    w.beginChunk(IFF_TAG_INFO);
    w.cstr(spec.language);
    w.s32le(spec.charSize);
    w.s32le(0);
    w.cstr(spec.name);
    w.s32le(0);
    w.s32le(static_cast<int32_t>(spec.texts.size()));
    w.endChunk();

    w.beginChunk(IFF_TAG_TEXT);
    for (const std::u16string& t : spec.texts) {
        if (spec.charSize == 1) {
            for (char16_t unit : t) w.u8(static_cast<uint8_t>(unit));
            w.u8(0);
        } else {
            w.wstr(t);
        }
    }
    w.endChunk();

    if (!spec.colors.empty()) {
        w.beginChunk(IFF_TAG_COLR);
        for (uint32_t c : spec.colors) {
            w.s32le(static_cast<int32_t>((c >> 16) & 0xFF));
            w.s32le(static_cast<int32_t>((c >> 8) & 0xFF));
            w.s32le(static_cast<int32_t>(c & 0xFF));
        }
        w.endChunk();
    }
    if (!spec.fonts.empty()) {
        w.beginChunk(IFF_TAG_FONT);
        for (int32_t f : spec.fonts) w.s32le(f);
        w.endChunk();
    }
    for (const auto& [tagValue, table] :
         {std::make_pair(IFF_TAG_POSN, &spec.positions), std::make_pair(IFF_TAG_TIME, &spec.frames)}) {
        if (table->empty()) continue;
        w.beginChunk(tagValue);
        for (const auto& [a, b] : *table) {
            w.s32le(a);
            w.s32le(b);
        }
        w.endChunk();
    }
    if (!spec.keys.empty()) {
        w.beginChunk(IFF_TAG_TKEY);
        for (const LanguageTextKey& k : spec.keys) {
            w.s32le(k.stringIndex);
            w.s32le(static_cast<int32_t>(k.ids.size()));
            for (int32_t id : k.ids) w.s32le(id);
        }
        w.endChunk();
    }
    w.endForm();
    w.endForm();
    return w.take();
}

bool WriteLanguageSection(const std::string& dir, const LanguageSectionSpec& spec, std::string* error) {
    return WriteFile(Join(Join(dir, "language"), spec.name + "." + spec.language), LanguageSectionFile(spec), error);
}

bool WriteLanguageFiles(const std::string& dir, std::string* error) {
    if (!WriteFile(Join(Join(dir, "language"), "langcode.iff"), LanguageCodesFile(DemoLanguageCodes()), error)) return false;
    for (const LanguageSectionSpec& spec : DemoLanguageSections()) {
        if (!WriteLanguageSection(dir, spec, error)) return false;
    }
    return true;
}

}  // namespace forge
