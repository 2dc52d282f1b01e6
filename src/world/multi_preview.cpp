#include "world/multi_preview.h"

#include <memory>

namespace {
std::unique_ptr<CMultiPreview> g_preview;
}
CMultiPreview* CMultiPreview::instance() {
    if (!g_preview) g_preview = std::make_unique<CMultiPreview>();
    return g_preview.get();
}
void CMultiPreview::destroy() { g_preview.reset(); }
