/*
 * Finds the intro, runs it to its end inside one call of the movie player, then puts the music,
 * cursor and window state back. PlayIntroMovie fills one options record, whose abort pointer leads
 * the player back into IntroMessagePump. The pump presents the picture, handles a window message
 * and answers 1 to stop. Both share that record, because a message can replace the frame buffer in
 * mid-movie and the player must then draw through a new view.
 */
#include "movie/intro_movie.h"

#include <algorithm>

#include "audio/music_manager.h"
#include "core/app/mv_report.h"
#include "core/files/file_manager.h"
#include "core/gfx/main_window.h"
#include "core/gfx/presentation.h"
#include "core/gfx/unicode_font.h"
#include "core/text/language_manager.h"
#include "input/mouse_manager.h"
#include "movie/avi_player.h"
#include "movie/movie_player.h"
#include "platform/audio_device.h"
#include "platform/file_system.h"
#include "platform/message_box.h"

namespace {

movie::MovieOptions g_options;
uint32_t g_pumpCalls = 0;
// Never reset, and counts only playbacks through MoviePlayer, not the fall-back's.
uint32_t g_ended = 0;
bool g_playing = false;
bool g_quitTaken = false;
uint32_t g_quitCode = 0;
IntroPumpHook g_hook = nullptr;

constexpr uint32_t kFullScreenFlags = 0x84006C, kWindowFlags = 0x840063;
constexpr int32_t kMovieWidth = 640, kMovieHeight = 480;

void FillBlack(const Surface16& s) {
    if (!s.valid()) return;
    for (int32_t y = 0; y < s.height; ++y) std::fill_n(s.row(y), s.width, uint16_t{0});
    MarkFrameChanged();
}

int32_t MeasureSubtitle(const char16_t* text) { return UnicodeCalcInfo(text).width; }
void DrawSubtitleText(const Surface16& target, const char16_t* text, Point at, uint16_t colour) {
    UnicodeRenderText(target, text, at, colour);
}

// The HD path wins over the CD path, which is tried only when one is set. An empty result means
// neither holds a readable file.
std::string FindIntro(const char* name) {
    const std::string hd = CApp::get_HDpath(std::string("music\\") + name);
    if (platform::fs::IsReadableRegularFile(hd)) return hd;
    if (FileManager::getCDPath().empty()) return "";
    const std::string cd = CApp::get_CDpath(std::string("music\\") + name);
    return platform::fs::IsReadableRegularFile(cd) ? cd : "";
}

// A dispatched message may have made the frame buffer anew (the full-screen switch): the movie
// draws on the new one, never on the pixels freed; without one it ends.
int FollowFrameBuffer() {
    if (!g_frame.exists()) return 1;
    g_options.screen = g_frame.view();
    return 0;
}

}  // namespace

// The record keeps its counts after the movie, so g_playing decides whether they are current.
uint32_t IntroMovieFrame() { return g_playing ? g_options.framesShown : 0; }
uint32_t IntroMovieFrameOnScreen() { return g_playing ? g_options.framesOnScreen : 0; }
uint32_t IntroMoviesEnded() { return g_ended; }
const movie::MovieOptions& IntroMovieOptions() { return g_options; }
void SetIntroPumpHook(IntroPumpHook hook) { g_hook = hook; }

int IntroMessagePump() {
    // The frame the player has just drawn into the frame buffer is shown first.
    MarkFrameChanged();
    PresentFrame();
    // The count is raised before the test: calls give 1, 2, 3, so the buffer is blackened once per
    // playback, just after the second picture was presented.
    if (++g_pumpCalls == 2) FillBlack(g_options.screen);
    if (g_hook) g_hook();
    WindowMessage m;
    // At most one message is taken per call; the rest wait for later frames.
    if (!PeekWindowMessage(&m)) return 0;
    switch (m.kind) {
        case WindowMessageKind::Quit:
            // The main loop must still see it: it is posted again once the movie has ended.
            g_quitTaken = true;
            g_quitCode = m.wParam;
            return 1;
        case WindowMessageKind::KeyDown:
        case WindowMessageKind::LButtonDown:
        case WindowMessageKind::RButtonDown:
        case WindowMessageKind::Restore:
            // These are not dispatched, so the key or click that ends the movie does not also act
            // on the window.
            return 1;
        case WindowMessageKind::Paint:
            FillBlack(g_options.screen);
            DispatchWindowMessage(m);
            return FollowFrameBuffer();
        default:
            DispatchWindowMessage(m);
            return FollowFrameBuffer();
    }
}

void PlayIntroMovie() {
    // The early returns come before any state is changed, so they have nothing to restore.
    if (IsMainWindowMinimized()) {
        MVReport::message("PlayIntroMovie: the main window is minimised; no intro.\n");
        return;
    }
    const std::string path = FindIntro("intro.wve");
    if (path.empty()) {
        MVReport::message("PlayIntroMovie: no music\\intro.wve; the fall-back plays.\n");
        PlayIntroAvi();
        return;
    }
    if (!g_frame.exists()) {
        platform::ShowMessageBox("Note!", "Failed to create primary surface.", platform::BoxIcon::Warning);
        return;
    }
    // Starting from a fresh record clears the last playback's counts and frame offsets.
    g_options = movie::MovieOptions{};
    g_options.soundDevice = platform::CurrentAudioDevice();  // the sound effects' device
    g_options.abort = &IntroMessagePump;
    // The movie draws on the frame buffer as it stands, from its first pixel.
    g_frame.ringStart = 0;
    g_options.screen = g_frame.view();
    if (GetDisplayState().fullScreen) {
        g_options.flags = kFullScreenFlags;
    } else {
        g_options.flags = kWindowFlags;
        // Centres the picture: a frame of 800 x 600 gives 80 and 60. A frame smaller than the
        // movie gives negative offsets.
        g_options.frameX = (g_frame.size.width - kMovieWidth) / 2;
        g_options.frameY = (g_frame.size.height - kMovieHeight) / 2;
    }

    MainWindowState().introPlaying = true;
    MouseManager::EnableCursor(false);
    // Read before the music goes off, so music that was already off stays off afterwards.
    const bool musicWasOn = MusicManager::isMusicOn();
    MusicManager::SetMusicOn(false);
    g_pumpCalls = 0;
    g_quitTaken = false;

    LanguageSection* subtitles =
        LanguageManager::loadSection("intro", LanguageManager::getUserLanguageCode(), "intro", false, false, false);
    movie::MoviePlayer::SetSubtitleMeasureFn(&MeasureSubtitle);
    movie::MoviePlayer::SetSubtitleDrawFn(&DrawSubtitleText);
    movie::MoviePlayer::SetSubtitleSection(subtitles);

    MVReport::message("PlayIntroMovie: playing '%s'.\n", path.c_str());
    g_playing = true;
    movie::MoviePlayer::Play(path, g_options);
    g_playing = false;
    ++g_ended;
    MVReport::message("PlayIntroMovie: ended after %u frames (%u ms).\n", g_options.framesShown, g_options.durationMs);

    // Detached so that a later movie does not show the intro's subtitles.
    movie::MoviePlayer::SetSubtitleSection(nullptr);
    MouseManager::EnableCursor(true);
    MainWindowState().introPlaying = false;
    MusicManager::SetMusicOn(musicWasOn);
    // The record outlives the movie and would otherwise keep its hold on the audio device until
    // the next intro.
    g_options.soundDevice.reset();
    // The view and the windows are drawn whole again over what the movie left.
    FillBlack(g_frame.view());
    GetPresentationHost().invalidateView();
    // Posted last, with its exit code, once the window state is restored.
    if (g_quitTaken) PostWindowMessage(MakeMessage(WindowMessageKind::Quit, g_quitCode));
}
