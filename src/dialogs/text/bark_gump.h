// Texts over heads: a bark is a top-level gump that shows a text over its speaker (named by
// handle) or over an anchor window, for a lifetime. The object keeps its barks in order; a
// persistent bark is never trimmed.
#pragma once
#include <cstdint>
#include <string>

#include "gumps/gump.h"
#include "world/obj_handle.h"

class CBarkGump : public CGump {
  public:
    // Linked as a top-level gump by the constructor.
    CBarkGump(CObj* speaker, const char* text, uint16_t hue, uint16_t font, CGump* anchor, bool persistent);
    ~CBarkGump() override;

    bool IsBarkGump() override { return true; }
    bool IsDisposable() override { return false; }
    void OnClose() override;  // leaves the speaker's list
    bool IsPersistent() const { return persistent_; }
    CGump* BarkAnchor() override { return anchor.get(); }
    bool BarkExpired(uint32_t now) override { return now - startTime > lifetime; }
    CObj* BarkSpeaker() override { return speaker.get(); }
    void RestackSpeaker() override { RestackBarks(speaker.get()); }

    // Over the speaker again (after it moved).
    void FollowSpeaker() override;
    // Re-stack the barks of a speaker, newest lowest.
    static void RestackBarks(CObj* speaker);
    // While an object deletes its barks, the others are not restacked.
    static bool suppressRestack;

    ObjHandle speaker;
    GumpHandle anchor;
    std::string text;
    uint16_t hue = 0, font = 0;
    uint32_t startTime = 0;
    uint32_t lifetime = 0;  // ms

  private:
    bool persistent_ = false;
};
