/*
 * Keeps one process-wide sink pointer, which it does not own, and drops the hue while none is
 * installed.
 */
#include "charwin/hue_picker_sink.h"

namespace {
HuePickerSink* g_sink = nullptr;
}

void HuePickerSink::Install(HuePickerSink* sink) { g_sink = sink; }
HuePickerSink* HuePickerSink::Installed() { return g_sink; }
void HuePickerSink::OnOptionHuePicked(int hue) {
    if (g_sink) g_sink->OptionHuePicked(hue);
}
