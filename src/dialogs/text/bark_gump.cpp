// PLACEHOLDER bodies: the texts over heads are being built.
#include "dialogs/text/bark_gump.h"

bool CBarkGump::suppressRestack = false;

CBarkGump::CBarkGump(CObj* speaker_, const char* text_, uint16_t hue_, uint16_t font_, CGump* anchor_, bool persistent)
    : speaker(speaker_), anchor(anchor_), text(text_ ? text_ : ""), hue(hue_), font(font_), persistent_(persistent) {}
CBarkGump::~CBarkGump() {}
void CBarkGump::OnClose() {}
void CBarkGump::FollowSpeaker() {}
void CBarkGump::RestackBarks(CObj*) {}
