/*
 * Implements the ObjectBarks interface on top of the bark gumps. Adding, trimming and clearing go
 * straight to SpeakerBarks, while ReadBark and RestoreBark copy a bark's text, look and timing
 * into a record and build a new bark from it. One static object serves all speakers and keeps no
 * state of its own; the barks are found through handles.
 */
#include "dialogs/text/object_barks.h"

#include <algorithm>
#include <iterator>

#include "dialogs/text/bark_gump.h"
#include "dialogs/text/text_manager.h"
#include "dialogs/text/unicode_bark_gump.h"
#include "gumps/gump_manager.h"
#include "world/obj.h"

namespace {

// Gives null for a dead handle or a gump that is not a bark, so callers need only one test before
// using the result.
CBarkGump* AsObjectBark(const GumpHandle& h) {
    CGump* g = h.get();
    return g && g->IsBarkGump() ? static_cast<CBarkGump*>(g) : nullptr;
}

class TextBarks final : public ObjectBarks {
  public:
    GumpHandle AddBark(CObj* speaker, const char* text, uint16_t hue, uint16_t font, CGump* parentGump,
                       bool persistent) override {
        return SpeakerBarks::Add(speaker, text, hue, font, parentGump, persistent);
    }
    void TrimBarks(CObj* speaker) override { SpeakerBarks::Trim(speaker); }
    void ClearBarks(CObj* speaker) override { SpeakerBarks::Clear(speaker); }
    void DeleteAllBarks(CObj* speaker) override { SpeakerBarks::DeleteAll(speaker); }

    void SpeakerMoved(CObj* speaker) override {
        for (const GumpHandle& h : speaker->barks)
            if (CBarkGump* b = AsObjectBark(h)) b->FollowSpeaker();
        // Restacking comes after every bark has followed the speaker, since it works on their new
        // positions.
        CBarkGump::RestackBarks(speaker);
    }

    void StackBarks() override { CGumpManager::StackBarks(); }
    void SetSpeakerName(const char* name) override { SetBarkPrefix(name, BarkText::kPrefixSpeaker); }

    bool ReadBark(const GumpHandle& handle, BarkRecord* record) override {
        CBarkGump* b = AsObjectBark(handle);
        // On failure the record is left untouched.
        if (!b || !record) return false;
        *record = BarkRecord{};
        record->text = b->text;
        record->hue = b->hue;
        record->font = b->font;
        // Only a unicode bark carries wide text; the flag set here decides which kind RestoreBark
        // makes.
        if (auto* u = dynamic_cast<CUnicodeBarkGump*>(b)) {
            record->unicode = true;
            record->wideText = u->wideText;
            std::copy(std::begin(u->language), std::end(u->language), record->language);
        }
        record->startTime = b->birthTick;
        record->lifetime = b->lifetime;
        return true;
    }

    GumpHandle RestoreBark(CObj* speaker, const BarkRecord& r) override {
        // Set around the creation because the bark's constructor is what writes the journal line.
        TextManager::setSuppressJournal(true);  // said once already
        GumpHandle h = r.unicode ? AttachUnicodeBark(speaker, r.wideText.c_str(), r.hue, r.font, r.language, nullptr)
                                 : speaker->AddBark(r.text.c_str(), r.hue, r.font, nullptr, false);
        TextManager::setSuppressJournal(false);
        if (CBarkGump* b = AsObjectBark(h)) {
            // Creation gave the bark a fresh birth and lifetime. With the old ones back, a text
            // born at 10000 for 4000 ms and restored at 12000 still expires just after 14000.
            b->birthTick = r.startTime;
            b->lifetime = r.lifetime;
        }
        return h;
    }
};
TextBarks g_barks;

}  // namespace

ObjectBarks& ObjectBarksImpl() { return g_barks; }
void InstallObjectBarks() { SetObjectBarks(&g_barks); }
