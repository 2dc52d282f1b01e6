// The rows of the options screen's lists. A row is not a gump: the screen lays its rows out, draws
// them into its own frame, hands them clicks and drags and calls Apply and ResetToDefault. Each row
// shows one setting (dialogs/options/settings_access.h) and holds a working value that changes
// only the screen until Apply writes it through the setting's setter.
//
// Every text of a row is drawn in unicode font 0, space width 6, compact off, colour 0x0842 (the
// text settings are restored afterwards); a label wraps within 434 pixels (460 for the rows whose
// control stands below it), 18 pixels a line. Main thread only.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/gfx/bitmap16.h"
#include "core/gfx/geometry.h"
#include "world/gump_handle.h"

// What a row needs of the screen that holds it.
class OptionItemOwner {
  public:
    virtual ~OptionItemOwner() = default;
    virtual void RedrawFrame() = 0;
    // Set by a row's ResetToDefault when its value changed.
    bool defaultsChanged = false;
};

namespace OptionArt {
constexpr int32_t kCheckOff = 210, kCheckOn = 211, kSwatch = 212;
constexpr int32_t kBarLeft = 213, kBarMiddle = 214, kBarRight = 215, kKnob = 216;
constexpr int32_t kChoiceOff = 208, kChoiceOn = 209;
constexpr int32_t kHuePreviewArt = 120;
}  // namespace OptionArt

constexpr uint16_t kOptionTextColour = 0x0842;
constexpr int32_t kOptionLabelWidth = 434, kOptionWideLabelWidth = 460;
constexpr int32_t kMaxRadioChoices = 12;

// The text settings of the screen and its rows for the scope's life.
class OptionTextScope {
  public:
    OptionTextScope();
    ~OptionTextScope();
    OptionTextScope(const OptionTextScope&) = delete;
    OptionTextScope& operator=(const OptionTextScope&) = delete;

  private:
    int32_t font_, space_;
    bool compact_;
};

// The wrapped height of a text within width, in the text settings of the screen (0 for none).
int32_t OptionTextHeight(const std::u16string& text, int32_t width);
// Draws a wrapped text into the frame at `at`, clipped to clip.
void DrawOptionText(Bitmap16& frame, const Rect& clip, const std::u16string& text, Point at, int32_t width);

class OptionItem {
  public:
    OptionItem(int32_t tab, std::u16string label, std::u16string key, OptionItemOwner* owner);
    virtual ~OptionItem() = default;
    OptionItem(const OptionItem&) = delete;
    OptionItem& operator=(const OptionItem&) = delete;

    virtual int32_t GetHeight() = 0;
    virtual void Draw(Bitmap16& frame, int32_t top, const Rect& clip) = 0;
    virtual void Apply() = 0;
    // Window coordinates; true when the row wants the drag that follows.
    virtual bool OnClick(int32_t x, int32_t y, int32_t top) = 0;
    virtual void ResetToDefault() {}
    virtual bool IsDummy() const { return false; }

    int32_t tab = 0;
    std::u16string label;
    std::u16string key;
    OptionItemOwner* owner = nullptr;

  protected:
    int32_t LabelHeight(int32_t width) const { return OptionTextHeight(label, width); }
    void Redraw() {
        if (owner) owner->RedrawFrame();
    }
    void MarkDefaultChanged() {
        if (owner) owner->defaultsChanged = true;
    }
};

class CheckboxOptionItem : public OptionItem {
  public:
    CheckboxOptionItem(int32_t tab, std::u16string label, std::u16string key, OptionItemOwner* owner);
    int32_t GetHeight() override;
    void Draw(Bitmap16& frame, int32_t top, const Rect& clip) override;
    void Apply() override;
    bool OnClick(int32_t x, int32_t y, int32_t top) override;
    void ResetToDefault() override;
    uint8_t value = 0;
};

class ColorOptionItem : public OptionItem {
  public:
    ColorOptionItem(int32_t tab, std::u16string label, std::u16string key, OptionItemOwner* owner, bool hueForm);
    ~ColorOptionItem() override;
    int32_t GetHeight() override;
    void Draw(Bitmap16& frame, int32_t top, const Rect& clip) override;
    void Apply() override;
    bool OnClick(int32_t x, int32_t y, int32_t top) override;
    void ResetToDefault() override;
    // The 5-5-5 colour the swatch shows (hue form: colour 16 of the hue; 0 for no hue).
    uint16_t ShownColour() const;
    // The picker closed: the hue, or -1 when it was cancelled.
    void OnOptionHuePicked(int32_t hue);
    int32_t value = 0;
    int32_t hueForm = 0;
};

class SliderOptionItem : public OptionItem {
  public:
    // The kind line's range: the digits between "[" and "-" and between "-" and "]".
    SliderOptionItem(int32_t tab, std::u16string label, std::u16string key, OptionItemOwner* owner,
                     const std::u16string& kindLine);
    int32_t GetHeight() override;
    void Draw(Bitmap16& frame, int32_t top, const Rect& clip) override;
    void Apply() override;
    bool OnClick(int32_t x, int32_t y, int32_t top) override;
    void ResetToDefault() override;
    // The bar's right end (x) and the knob's left x for the value.
    static int32_t BarEnd();
    int32_t KnobX() const;
    int32_t value = 0, minimum = 0, maximum = 0;
};

class UnifontOptionItem : public OptionItem {
  public:
    UnifontOptionItem(int32_t tab, std::u16string label, std::u16string key, OptionItemOwner* owner);
    int32_t GetHeight() override;
    void Draw(Bitmap16& frame, int32_t top, const Rect& clip) override;
    void Apply() override;
    bool OnClick(int32_t x, int32_t y, int32_t top) override;
    void ResetToDefault() override;
    int32_t value = 0;
};

class RadioOptionItem : public OptionItem {
  public:
    // The choices between "[" and "]" of the kind line, split at "|" (at most 12; more are logged
    // and left out).
    RadioOptionItem(int32_t tab, std::u16string label, std::u16string key, OptionItemOwner* owner,
                    const std::u16string& kindLine);
    int32_t GetHeight() override;
    void Draw(Bitmap16& frame, int32_t top, const Rect& clip) override;
    void Apply() override;
    bool OnClick(int32_t x, int32_t y, int32_t top) override;
    // The default too when it is one of the choices, else the first choice.
    void ResetToDefault() override;
    std::u16string current;
    std::array<std::u16string, kMaxRadioChoices> choices;
    int32_t choiceCount = 0;

  private:
    // The value when it is one of the choices (any case), else the first choice (the value when
    // there are none).
    std::u16string ChoiceOrFirst(std::u16string value) const;
};

class DummyOptionItem : public OptionItem {
  public:
    using OptionItem::OptionItem;
    int32_t GetHeight() override { return 0; }
    void Draw(Bitmap16&, int32_t, const Rect&) override {}
    void Apply() override {}
    bool OnClick(int32_t, int32_t, int32_t) override { return false; }
    bool IsDummy() const override { return true; }
};

// ---- the one hue picker of the colour rows ----
// The row that waits for the picker, or null.
ColorOptionItem* WaitingColorRow();
// The open picker (its handle; null when none).
GumpHandle OpenColorPicker();
// Forgets the waiting row, then closes an open picker (whose answer then reaches no row).
void CloseColorPicker();
// Installs the colour rows' answer to the picker (HuePickerSink); once at start-up, and again by
// every row that opens a picker.
void InstallOptionHueSink();
// How a colour row opens the picker (tests put in their own; null: OpenOptionHuePicker).
using OptionHuePickerOpener = GumpHandle (*)(int x, int y, int previewArt, int textMode, const char* text,
                                             int initialHue);
void SetOptionHuePickerOpener(OptionHuePickerOpener opener);
