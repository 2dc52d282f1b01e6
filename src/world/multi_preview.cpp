#include "world/multi_preview.h"

namespace {
CMultiPreview* g_preview = nullptr;
}
CMultiPreview* CMultiPreview::instance() {
    if (!g_preview) g_preview = new CMultiPreview;
    return g_preview;
}
void CMultiPreview::destroy() {
    delete g_preview;
    g_preview = nullptr;
}
