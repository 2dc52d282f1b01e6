// The game-server choice: a 640 x 480 window with the sortable server list (its rows are added
// by the server-list handler through GetList), the preset button with the preset server's name,
// and the next and back arrows. The arrow, Enter and the preset button choose the preset server
// (the one LastServerID names, else the table's first row); a click in the list chooses its row.
// Every choice goes through Login::ChooseListedServer. Closing clears Login::state().shard.
#pragma once
#include <cstdint>
#include <string>

#include "gumps/gump.h"

class CButtonGump;
class CScrollChoiceGump;

class CShardGump : public CGump {
  public:
    static constexpr Point kListAt{150, 90};
    static constexpr Size kListSize{400, 316};
    static constexpr int32_t kListArt = 3500, kBackdropArt = 1417;
    static constexpr int32_t kPresetUp = 5608, kPresetPressed = 5610, kPresetHover = 5609;
    static constexpr int32_t kLabelFont = 9, kLabelHue = 1153;
    // The hit area reaches past the frame (as the city map's does).
    static constexpr int32_t kHitExtraRight = 200, kHitExtraDown = 150;

    // Takes the preset from Login::state().servers and the LastServerID setting; makes itself the
    // focused gump. The server-list handler links it and stores it in Login::state().shard.
    CShardGump();
    ~CShardGump() override;

    CScrollChoiceGump* GetList();
    // A list that arrives again while the window stands: the preset taken again, the list as a
    // new window's (no rows, title or sort marks: the handler fills it), the focus taken.
    void ResetForNewList();
    // The list's choice of a row (through its login hooks): the server choice with that id.
    void OnListChoice(int32_t id, const char* text);
    // The preset button: the server choice when the preset names a listed row that has a name.
    void SelectServer();
    void OnOK() override;  // the server choice with the preset id
    void OnKey(uint32_t key) override;  // Enter: OnOK
    bool HitTest(int32_t x, int32_t y) override;
    void HandleLButtonUp(int32_t x, int32_t y) override;
    bool UsesGameAreaOffset() override { return true; }
    bool IsDisposable() override { return false; }
    void OnClose() override;

    int32_t presetIndex = 0;
    std::string presetName;
    CButtonGump* nextArrow = nullptr;
    CButtonGump* backArrow = nullptr;
    CButtonGump* presetButton = nullptr;

  private:
    void TakePreset();
    GumpHandle list_, presetLabel_;
};
