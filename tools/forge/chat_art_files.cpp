/*
 * Makes the chat window's gump pictures as flat blocks of colour and appends them to the gump
 * files. ChatArtColour is the one source of the colours, for the pictures and for callers that
 * want to compare drawn pixels with them. The two border pieces also carry a marker line, which
 * shows where each repeat of a piece begins.
 */
#include "forge/chat_art_files.h"

#include "forge/art_files.h"

namespace forge {

// No colour here may be 0, which would make the picture transparent.
uint16_t ChatArtColour(uint32_t id) {
    switch (id) {
        case kChatMinimisedArt: return 0x1CE7;
        case kChatMarkArt: return 0x7C00;
        case kChatBorderHArt: return 0x2108;
        case kChatBorderVArt: return 0x0118;
        case kChatGripArt: return 0x3DEF;
        case kChatCloseArt: return 0x5800;
        case kChatCloseArt + 1: return 0x6C00;
        case kChatMinimiseArt: return 0x02C0;
        case kChatMinimiseArt + 1: return 0x03E0;
        case kChatOkArt: return 0x0016;
        case kChatOkArt + 1: return 0x001F;
        default: return 0x4210;
    }
}

// Sets the highest red bit, so 0x2108 becomes 0x6108 and 0x0118 becomes 0x4118. This marks a piece
// only if its own colour has that bit clear; 0x5800 would come back unchanged.
uint16_t ChatBorderMarkerColour(uint32_t id) { return uint16_t(ChatArtColour(id) | 0x4000); }

std::vector<IndexedItem> ChatArtItems() {
    std::vector<IndexedItem> items;
    auto add = [&](uint32_t id, int w, int h, const PixelFn& px) {
        // The index entry's extra value holds the width in the high 16 bits and the height in the
        // low 16.
        items.push_back({id, EncodeGumpArt(w, h, px), uint32_t(w) << 16 | uint32_t(h)});
    };
    auto plain = [&](uint32_t id, int w, int h) { add(id, w, h, [c = ChatArtColour(id)](int, int) { return c; }); };
    // A piece's first column (horizontal) or first row (vertical) is its marker.
    add(kChatBorderHArt, kChatBorderLength, kChatBorderH, [](int x, int) {
        return x == 0 ? ChatBorderMarkerColour(kChatBorderHArt) : ChatArtColour(kChatBorderHArt);
    });
    add(kChatBorderVArt, kChatBorderV, kChatBorderLength, [](int, int y) {
        return y == 0 ? ChatBorderMarkerColour(kChatBorderVArt) : ChatArtColour(kChatBorderVArt);
    });
    plain(kChatMinimisedArt, kChatMinimisedWidth, kChatMinimisedHeight);
    plain(kChatMarkArt, kChatMarkSize, kChatMarkSize);
    plain(kChatGripArt, kChatGripSize, kChatGripSize);
    for (uint32_t id : {kChatCloseArt, kChatCloseArt + 1, kChatMinimiseArt, kChatMinimiseArt + 1})
        plain(id, kChatSmallButtonSize, kChatSmallButtonSize);
    plain(kChatOkArt, kChatOkWidth, kChatOkHeight);
    plain(kChatOkArt + 1, kChatOkWidth, kChatOkHeight);
    return items;
}

bool WriteChatArts(const std::string& installDir, const std::string& cdClientDir, std::string* error) {
    return AppendGumpArtItems(installDir, cdClientDir, ChatArtItems(), error);
}

}  // namespace forge
