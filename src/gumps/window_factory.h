// The window factory: the constructors of the windows that the framework opens but that live in
// the window modules above it (OpenGump's windows by gump art, the container window, the status
// window of the desktop and of the game view's drag, the message box, the yes/no question, the
// quest pointer). Each window module fills its entries once at start-up through its registration
// function, which the program calls; an entry nobody filled makes nothing (OpenGump then shows
// the art in a plain window).
//
// Main thread only.
#pragma once
#include <cstdint>

#include "core/gfx/geometry.h"

class CGump;
class CObj;

// The gump art numbers that OpenGump and the desktop treat apart; the window classes take their
// numbers from here.
namespace OpenGumpArt {
constexpr int32_t kJournal = 7;
constexpr int32_t kStatus = 8;
constexpr int32_t kPaperdoll = 10;
constexpr int32_t kShop = 48;
constexpr int32_t kStack = 49;
constexpr int32_t kOptions = 5000, kOptionsSecond = 5001;  // the options screen needs both
constexpr int32_t kSmallRadar = 5010, kLargeRadar = 5011;
}  // namespace OpenGumpArt

// What OpenGump hands a window's constructor.
struct OpenRequest {
    CObj* owner = nullptr;
    int32_t art = 0;
    CGump* parent = nullptr;
    Size size;  // the art's size (0 x 0 when it is missing)
    Size screen;  // the frame's size (640 x 480 before there is a frame)
};

namespace WindowFactory {
// A window made for OpenGump and not linked (OpenGump links it under the request's parent); null
// when it cannot be made.
using Maker = CGump* (*)(const OpenRequest& request);
void SetMaker(int32_t art, Maker maker);  // null takes the art's entry out
Maker FindMaker(int32_t art);  // null when the art has none
// The window of an art without a maker of its own when the caller opens a container.
void SetContainerMaker(Maker maker);
Maker ContainerMaker();

// The status window of a mobile (small 1: the bar), not linked.
using StatusMaker = CGump* (*)(CObj* mobile, int32_t small);
void SetStatusMaker(StatusMaker maker);
StatusMaker GetStatusMaker();

// The message box of CGumpManager::ShowMessage, linked by its constructor.
using MessageBoxMaker = CGump* (*)(const char* text, CGump* covered, int large, int logOutOnClose,
                                   const char16_t* wideText);
void SetMessageBoxMaker(MessageBoxMaker maker);
MessageBoxMaker GetMessageBoxMaker();

// A yes / no question over owner, not linked; its buttons call yes and no with the question.
using GumpCallback = void (*)(CGump* gump);
using QuestionMaker = CGump* (*)(const char* text, GumpCallback yes, GumpCallback no, CGump* owner);
void SetQuestionMaker(QuestionMaker maker);
QuestionMaker GetQuestionMaker();

// The quest pointer of CGumpManager::ShowPointerGump: made, moved, shown or hidden.
using PointerShower = void (*)(int32_t x, int32_t y, int32_t show);
void SetPointerShower(PointerShower shower);
PointerShower GetPointerShower();

// Every entry empty again (tests).
void Clear();
}  // namespace WindowFactory
