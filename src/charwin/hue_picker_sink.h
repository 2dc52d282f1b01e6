// The hue picker's option form: the options screen's colour rows open a picker and hear back once
// when it closes. The rows live above this library, so they install the sink.
#pragma once
#include "world/gump_handle.h"

class HuePickerSink {
  public:
    virtual ~HuePickerSink() = default;
    // The picker opened in option form closed: the hue chosen, or -1 when it was cancelled.
    virtual void OptionHuePicked(int hue) = 0;

    // The installed sink (none: the answer is dropped). Main thread only.
    static void Install(HuePickerSink* sink);
    static HuePickerSink* Installed();
    // Hands the answer to the installed sink, if any.
    static void OnOptionHuePicked(int hue);
};

// Opens the picker in option form as a top-level window at (x, y): an art preview when textMode is
// 0, else the text; initialHue selected. It reports through HuePickerSink when it closes. The
// empty handle when it could not be made.
GumpHandle OpenOptionHuePicker(int x, int y, int previewArt, int textMode, const char* text, int initialHue);
