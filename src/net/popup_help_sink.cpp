#include "net/popup_help_sink.h"

#include "core/app/mv_report.h"

namespace {
PopupHelpSink g_logOnly;
PopupHelpSink* g_sink = &g_logOnly;
}  // namespace

void PopupHelpSink::OpenPopupHelp(const PopupHelpRecord& help) {
    // The text as printable ASCII, cut for the log; anything else shows as '?'.
    std::string shown;
    for (char16_t u : help.text) {
        if (shown.size() >= 200) break;
        shown.push_back(u >= 32 && u < 127 ? char(u) : '?');
    }
    MVReport::message("PopupHelpSink::OpenPopupHelp: serial 0x%08X, %zu unit(s) \"%s\".\n", unsigned(help.serial),
                      help.text.size(), shown.c_str());
}

void SetPopupHelpSink(PopupHelpSink* sink) { g_sink = sink ? sink : &g_logOnly; }
PopupHelpSink& GetPopupHelpSink() { return *g_sink; }
