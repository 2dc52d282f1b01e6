// demo-scene [FOLDER]: draw the scene of a forged install headless and write the presented
// pictures of the 640 x 480 view as demo-scene-<name>.png into FOLDER (the current folder by
// default). Exits 1 when a picture cannot be made or the picture after a one-tile scroll differs
// from a whole redraw.
#include <cstdio>
#include <string>

#include "demo/demo_scene.h"

int main(int argc, char** argv) {
    if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
        std::fprintf(stderr, "usage: demo-scene [FOLDER]\n");
        return 2;
    }
    const std::string folder = argc == 2 ? argv[1] : ".";
    std::string error;
    demo::DemoSceneRun run;
    if (!demo::WriteDemoScene(folder, run, &error)) {
        std::fprintf(stderr, "demo-scene: %s\n", error.c_str());
        return 1;
    }
    for (const demo::DemoPicture& p : run.pictures)
        std::printf("demo-scene: wrote %s/demo-scene-%s.png\n", folder.c_str(), p.name.c_str());
    if (!run.scrollEqualsWhole) {
        std::fprintf(stderr, "demo-scene: the scrolled picture differs from a whole redraw in %lld pixels\n",
                     static_cast<long long>(run.scrollDifferences));
        return 1;
    }
    std::printf("demo-scene: the picture after a one-tile scroll equals a whole redraw\n");
    return 0;
}
