// The item menu as texts (0x7C whose first entry has no model): the question, one check box per
// entry that behaves as a radio button, cancel and OK. Every way of closing answers the menu once
// (cancel, a right click and the closing of the disposable windows answer choice 0); OK with
// nothing ticked shows "Must choose one to continue." and the menu stays.
//
// And the server's text query (0xAB): a modal window with a prompt, a description, an optional
// text or number field and OK with an optional cancel, answered with 0xAC.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "gumps/gump.h"

class CInputControlGump;
class CToggleControlGump;

class CStringPickerGump : public CGump {
  public:
    static constexpr int32_t kFrameArt = 5100, kWidth = 400, kFont = 1, kHue = 902;
    static constexpr int32_t kBoxOff = 5002, kBoxOn = 5003, kCancelUp = 5200, kCancelDown = 5201;
    static constexpr int32_t kOkUp = 5042, kOkDown = 5043;
    static constexpr int32_t kMaxHeight = 4096;  // a window of more is cut (logged)
    static constexpr const char* kMustChoose = "Must choose one to continue.";

    CStringPickerGump(const std::string& question, uint32_t serial, uint16_t menuId,
                      const std::vector<uint16_t>& models, const std::vector<std::string>& texts);
    ~CStringPickerGump() override;

    void HandleLButtonDown(int32_t x, int32_t y) override;
    void HandleLButtonUp(int32_t x, int32_t y) override;
    void HandleRButtonUp(int32_t x, int32_t y) override;
    void OnChildClicked(CGump* child) override;
    void OnClose() override;  // answers the menu (choice 0 unless OK chose), hands the modal slot back

    // The first ticked box's number (from 1), 0 for none.
    int32_t Ticked() const;
    // Chooses and closes (n from 1; 0 cancels).
    void Answer(int32_t choice);

    uint32_t serial = 0;
    uint16_t menuId = 0;
    std::vector<uint16_t> models;
    std::vector<CToggleControlGump*> boxes;  // children, in entry order

  private:
    int32_t choice_ = 0;
    bool answered_ = false;
};

void BtnStringPickerOK(CGump* parent);
void BtnStringPickerCancel(CGump* parent);

class CStringQueryGump : public CGump {
  public:
    static constexpr int32_t kArt = 1140, kFieldArt = 1141, kFieldHover = 1142, kFieldFocus = 1143;
    static constexpr int32_t kX = 121, kY = 102, kFont = 2, kFieldFont = 1, kHue = 902;
    static constexpr uint8_t kNoField = 0, kTextField = 1, kNumberField = 2;

    CStringQueryGump(uint32_t serial, uint16_t id, const std::string& prompt, uint8_t cancelAllowed, uint8_t style,
                     uint32_t maximum, const std::string& description);
    ~CStringQueryGump() override;

    void Draw(const Rect& dirty) override;  // composes the window at the first
    bool HitTest(int32_t x, int32_t y) override;
    void HandleLButtonDown(int32_t x, int32_t y) override;
    void HandleLButtonUp(int32_t x, int32_t y) override;
    void HandleRButtonUp(int32_t x, int32_t y) override;
    void HandleMouseDrag(int32_t x, int32_t y) override;
    void OnOK() override;
    void OnCancel() override;
    bool IsDisposable() override { return false; }
    void OnClose() override;  // hands the modal slot back

    // 0xAC with the field's text (the number as decimal text) and closes.
    void Answer(bool ok);
    std::string FieldText() const;

    int32_t dragged = 0;
    uint32_t serial = 0;
    uint16_t id = 0;
    uint8_t style = 0;
    uint8_t cancelAllowed = 0;
    CInputControlGump* field = nullptr;

  private:
    int32_t pressX_ = 0, pressY_ = 0;
    bool answered_ = false;
    bool composed_ = false;
    std::string prompt_, description_;
};

void BtnStringQueryOK(CGump* parent);
void BtnStringQueryCancel(CGump* parent);
