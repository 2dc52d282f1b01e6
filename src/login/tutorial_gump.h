// The tutorial pages shown after the starting city is accepted: six general pictures and one per
// chosen skill, each a 640 x 480 TGA picture over a dark fill. The next arrow pages forward and,
// past the last page, sends the creation request; the back arrow pages back and closes the
// tutorial on the first page (the map is back); the skip button sends the request from any page.
// Pages whose picture cannot be loaded (missing, another size or kind) are skipped both ways.
//
// Main thread only. Held by Login::state().tutorial; closing clears it. The tutorial stays until
// the server answers (0x55 or 0x53 close it).
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "gumps/gump.h"

class CButtonGump;

namespace Login {
struct CreationRequest;
}

class CTutorialGump : public CGump {
  public:
    static constexpr int32_t kPages = 10;
    // A name of one character is a skill page (its digit names the chosen skill); empty ends.
    static constexpr std::array<const char*, kPages> kPageNames{"1gen", "2gen", "3gen", "4gen", "5gen",
                                                                "6gen", "1",    "2",    "3",    ""};
    static constexpr uint8_t kFillRed = 8, kFillGreen = 8, kFillBlue = 8;
    static constexpr Rect kPanel{535, 404, 639, 478};  // (535, 404) to (638, 477) inclusive
    static constexpr int32_t kPanelFrameArt = 5054;
    static constexpr int32_t kLabelFont = 2, kLabelHue = 847;
    static constexpr char kLabel[] = "Tutorial";

    explicit CTutorialGump(int32_t page);
    ~CTutorialGump() override;

    void Draw(const Rect& dirty) override;
    bool HitTest(int32_t x, int32_t y) override;
    void HandleLButtonDown(int32_t x, int32_t y) override;
    void HandleLButtonUp(int32_t x, int32_t y) override;
    bool UsesGameAreaOffset() override { return true; }
    bool IsDisposable() override { return false; }
    void OnClose() override;

    // The picture file of a page ("" for the end and for a skill the request does not know):
    // "%s.tga" of a general page, "skill%02d.tga" of the chosen skill's number + 1.
    static std::string PageFile(int32_t page, const Login::CreationRequest& request);
    // The page's picture into the frame over the fill; false when it cannot be loaded.
    bool LoadPage(int32_t page);

    int32_t page = 0;
    int32_t finished = 0;
    CButtonGump* panel = nullptr;
    CButtonGump* nextArrow = nullptr;
    CButtonGump* backArrow = nullptr;
    CButtonGump* skipButton = nullptr;
};

void BtnTutorialNext(CGump* tutorial);
void BtnTutorialPrev(CGump* tutorial);
void BtnTutorialDone(CGump* tutorial);
