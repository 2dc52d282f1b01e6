// The X display's connection behind an SDL window, apart from the backend: the X headers that
// SDL's window-manager information brings define names (None, Bool, Status) the backend uses.
#include <SDL.h>
#include <SDL_syswm.h>

namespace platform {

int SdlDisplayConnection(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11 &&
        info.info.x11.display)
        return ConnectionNumber(info.info.x11.display);
#else
    (void)window;
#endif
    return -1;
}

}  // namespace platform
