/*
 * Holds the speech budget, the lines waiting for it and the one command awaiting its target.
 * Queued lines leave through the installed output, whose senders add their cost back here, and
 * that cost is what stops the queue loop. Commands take a separate path that neither tests nor
 * charges the budget: the command is stored, its reply formats the text once the target is known,
 * and the text goes straight to the connection.
 */
#include "input/speech_throttle.h"

#include <cstdio>
#include <deque>
#include <vector>

#include "core/app/mv_report.h"
#include "core/files/config.h"
#include "input/input_window.h"
#include "input/mouse_manager.h"
#include "input/window_routing.h"
#include "net/client_sock.h"
#include "net/packet_manager.h"
#include "platform/clock.h"
#include "world/obj.h"
#include "world/targeting.h"

namespace {
struct SpeechQueueItem {
    // Selects which of the two strings is filled; value has a meaning for the 8-bit line only and
    // is 0 otherwise.
    bool unicode = false;
    std::string text;  // 8-bit line
    std::u16string wide;  // UTF-16 line
    int value = 0;
    int speechType = 0;
};
std::deque<SpeechQueueItem> g_queue;
int64_t g_budget = 0;
uint32_t g_budget_time = 0;
SpeechOutput* g_output = nullptr;

// The scroll command waiting for its target.
struct CommandState {
    // Used only while number is 0; any other number takes its place in the message.
    std::string name;
    int kind = kCommandImmediate;
    int number = 0;
};
CommandState g_command;
constexpr int kTargetPointer = 39, kTargetCursor = 19, kNormalCursor = 17;
}  // namespace

void SetSpeechOutput(SpeechOutput* output) { g_output = output; }

int64_t EffectiveSpamLimit() { return g_settings.SpamLimit < 1 ? 1 : g_settings.SpamLimit; }

void DrainSpeechBudget(uint32_t now) {
    // Signed 64-bit arithmetic: the elapsed time is an unsigned tick difference.
    int64_t elapsed = static_cast<int64_t>(static_cast<uint32_t>(now - g_budget_time));
    // At limit 50, 200 ms take 200 * 50 / 1000 = 10 characters off. The unsigned difference
    // survives a wrap of the tick counter: from 0xFFFFFFF0 to 0x10 counts as 32 ms.
    g_budget -= elapsed * EffectiveSpamLimit() / 1000;
    // Silence earns no credit: the budget stops at 0 however long nothing is said.
    if (g_budget < 0) g_budget = 0;
    g_budget_time = now;
}

bool SpeechBudgetAvailable() { return g_budget < EffectiveSpamLimit(); }
void AddSpeechCost(int64_t characters) { g_budget += characters; }

void QueueSpeech(const std::string& text, int value, int speechType) {
    g_queue.push_back({false, text, {}, value, speechType});
}

void QueueUnicodeSpeech(const std::u16string& text, int speechType) {
    g_queue.push_back({true, {}, text, 0, speechType});
}

void DrainSpeechQueue() {
    // The budget is tested again for each line because the sender has just raised it. Lines leave
    // in the order they were queued.
    while (g_output && !g_queue.empty() && SpeechBudgetAvailable()) {
        // Moved out and popped before the call, so nothing the sender does to the queue can touch
        // the strings it is reading.
        SpeechQueueItem item = std::move(g_queue.front());
        g_queue.pop_front();
        if (item.unicode)
            g_output->sendQueuedUnicode(item.wide, item.speechType);
        else
            g_output->sendQueued(item.text, item.value, item.speechType);
    }
}

// The senders call this before they queue the new line, so that line is not counted. With limit
// 50, budget 120 and 30 characters waiting, the notice says (120 + 30 - 50) / 50 = 2 seconds.
void ReportSpeechQueued() {
    int64_t queued = 0;
    for (const SpeechQueueItem& i : g_queue) queued += static_cast<int64_t>(i.unicode ? i.wide.size() : i.text.size());
    int64_t limit = EffectiveSpamLimit();
    int64_t seconds = (g_budget + queued - limit) / limit;
    std::string line = "[Spam detected, speech queued for " + std::to_string(seconds) + " seconds]";
    if (g_output)
        g_output->showNotice(line.c_str());
    else
        MVReport::message("%s\n", line.c_str());
}

int64_t SpeechBudget() { return g_budget; }
size_t SpeechQueueLength() { return g_queue.size(); }
void ResetSpeechThrottle() {
    g_queue.clear();
    g_budget = 0;
    // Restarting the stamp keeps time that passed before the reset from draining cost added after
    // it.
    g_budget_time = platform::GetClock().TickCount();
}

// Leaves the budget alone, so lines already sent still count; ResetSpeechThrottle clears both.
void EmptySpeechQueue(const char* why) {
    if (g_queue.empty()) return;
    MVReport::message("EmptySpeechQueue: %zu queued line(s) dropped (%s).\n", g_queue.size(), why ? why : "");
    g_queue.clear();
}

void SendTextCommand(int commandType, const char* text) {
    const std::string t = text ? text : "";
    std::vector<uint8_t> message(t.size() + 16);
    const size_t n = PacketManager::buildTextCommand(message.data(), message.size(), static_cast<uint8_t>(commandType),
                                                     t.c_str(), t.size());
    if (n && g_clientSock) g_clientSock->sendPacket(message.data(), n);
}

// There is one command slot, so a new command replaces one still waiting. The slot is filled first
// because OnCommandTarget reads everything from it, even when called at once for an immediate
// command.
void BeginCommandTarget(const char* name, int kind, int number) {
    g_command.name = name ? name : "";
    g_command.kind = kind;
    g_command.number = number;
    if (kind == kCommandImmediate) {
        OnCommandTarget(nullptr);
        return;
    }
    if (kind != kCommandLocation && kind != kCommandMobile) return;
    ResetCursor(kTargetPointer);
    EnterTargetMode();
    MouseManager::SetCursorKind(kTargetCursor);
    SetTargetReply(&OnCommandTarget);
}

void OnCommandTarget(CDrawItem* target) {
    // Cleared only if it is still this function, so a reply installed by someone else stays.
    if (GetTargetReply() == &OnCommandTarget) SetTargetReply(nullptr);
    // The longest targeted text fits: 100 name characters, three spaces and three numbers of up to
    // 11 characters make 136. An immediate name is cut at 159.
    char text[160] = {};
    // Stays -1 when the target is null or unsuitable, and then nothing is sent.
    int type = -1;
    const bool byNumber = g_command.number != 0;
    const char* name = g_command.name.c_str();
    switch (g_command.kind) {
        case kCommandImmediate:
            if (byNumber)
                std::snprintf(text, sizeof text, "%d", g_command.number);
            else
                std::snprintf(text, sizeof text, "%s", name);
            type = byNumber ? kCommandByNumber : kCommandByName;
            break;
        case kCommandLocation:
            if (!target) break;
            if (byNumber)
                std::snprintf(text, sizeof text, "%d %d %d %d", g_command.number, int(target->locX), int(target->locY),
                              int(target->z));
            else
                std::snprintf(text, sizeof text, "%.100s %d %d %d", name, int(target->locX), int(target->locY),
                              int(target->z));
            type = byNumber ? kCommandByNumber : kCommandByName;
            break;
        case kCommandMobile: {
            if (!target || !target->IsMobile() || !target->IsObj()) break;
            // Every mobile is a dynamic object (the mobile class derives from the item class).
            const uint32_t serial = static_cast<CItemObj*>(target)->serial;
            if (byNumber)
                std::snprintf(text, sizeof text, "%d %d", g_command.number, int(serial));
            else
                std::snprintf(text, sizeof text, "%.100s %d", name, int(serial));
            type = byNumber ? kCommandByNumber : kCommandByName;
            break;
        }
        default:
            break;
    }
    if (type >= 0) SendTextCommand(type, text);
    // An immediate command never entered target mode, so it must not end it. The other kinds end
    // it even when the target was refused, so the player has to start the command again.
    if (g_command.kind != kCommandImmediate) {
        LeaveTargetMode();
        MouseManager::SetCursorKind(kNormalCursor);
    }
}

// Does nothing while the FrameCounter setting is off, so callers cannot count on it to show
// changed text.
void RedrawInputLine() {
    if (g_settings.FrameCounter && g_inputWindow && g_inGame) g_inputWindow->Redraw();
}
