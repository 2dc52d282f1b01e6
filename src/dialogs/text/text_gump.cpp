#include "dialogs/text/text_gump.h"

#include "controls/button_gump.h"
#include "controls/thumb_gump.h"
#include "dialogs/text/text_manager.h"

CTextGump::CTextGump(int32_t x_, int32_t y_) : CGump(x_, y_, nullptr, nullptr, 2, 0, 0) { debugName = "text gump"; }
CTextGump::~CTextGump() = default;
void CTextGump::Draw(const Rect& dirty) { CGump::Draw(dirty); }
bool CTextGump::HitTest(int32_t x_, int32_t y_) { return CGump::HitTest(x_, y_); }
void CTextGump::HandleLButtonDown(int32_t, int32_t) {}
void CTextGump::HandleLButtonUp(int32_t, int32_t) {}
void CTextGump::HandleRButtonUp(int32_t, int32_t) {}
void CTextGump::HandleMouseDrag(int32_t, int32_t) {}
void CTextGump::HandleMouseIdle() {}
void CTextGump::OnThumbMoved(int32_t, int32_t, CThumbGump*) {}
void CTextGump::Resize(int32_t, int32_t, int32_t) {}
void CTextGump::ScrollToNewest() {}
void CTextGump::RedrawText(CTextGump*, int32_t, int32_t) {}
void CTextGump::PlaceThumb() {}
void CTextGump::ScrollUpRows(int32_t) {}
void CTextGump::ScrollDownRows(int32_t) {}
void CTextGump::PageAt(int32_t) {}
bool CTextGump::Locked() const { return false; }
void CTextGump::SetLocked(bool) {}
const JournalEntry* CTextGump::FirstEntry() { return nullptr; }
int32_t CTextGump::EntryHeight(const JournalEntry&) { return 1; }
void CTextGump::ComputeTextRect() {}
void CTextGump::MakeFrames() {}
CThumbGump* CTextGump::Thumb() const { return nullptr; }
void BtnJournalScrollUp(CGump*) {}
void BtnJournalScrollDown(CGump*) {}
void BtnJournalScrollEnd(CGump*) {}
