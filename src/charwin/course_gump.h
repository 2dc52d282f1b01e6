// The course map (CCourseGump): a map item's window, either a density picture of a part of the
// world drawn from "mdarivup.rle" (art 5021) or a gump-art picture (any art above 5021), with the
// item's course on it: numbered pins joined by lines. In edit mode, which the server grants
// (0x56 command 7 after the player's command 6), a click on empty map appends a pin, a click near
// a line inserts one at its middle, a pin dragged moves (3) or, dropped outside, goes (4), and the
// clear button empties the course (5); every change is sent as 0x56. The pins belong to the item
// (CMapObj::pins), the window links itself as the item's courseGump.
#pragma once
#include <cstdint>
#include <vector>

#include "gumps/gump.h"

class CButtonGump;
class CMapObj;

namespace CourseArt {
constexpr int32_t kDensityPicture = 5021;  // also the corner art
constexpr int32_t kFrame = 5170, kPin = 5020, kClear = 5018, kEditOff = 5016, kEditOn = 5017;
}  // namespace CourseArt

// The density picture's counts: the runs of an "mdarivup.rle" image (W, H, then run bytes: bit 7
// clear skips n = low 7 bits pixels, set covers n land pixels) walked over the source window
// (sx0..sx1, sy0..sy1 of the image), each land pixel counted into its picture cell up to 255. A
// W or H of 0 or less, or runs that pass the data's end, stop the walk there (logged). Returns the
// highest count (at least 1).
struct CourseDensityWindow {
    int64_t sx0 = 0, sx1 = 0, sy0 = 0, sy1 = 0;
    int32_t width = 0, height = 0;  // the picture
};
CourseDensityWindow CourseSourceWindow(const uint8_t* data, uint64_t size, int32_t x1, int32_t y1, int32_t x2,
                                       int32_t y2, int32_t width, int32_t height);
int32_t CourseDensityCounts(const uint8_t* data, uint64_t size, const CourseDensityWindow& window,
                            std::vector<uint8_t>& counts);

class CCourseGump : public CGump {
  public:
    static constexpr int32_t kMaxPins = 50;  // pins added from the window
    static constexpr int32_t kMaxPicture = 2048;  // larger pictures from the server are refused
    static constexpr int32_t kPictureX = 24, kPictureY = 31;
    static constexpr int32_t kMinimisedWidth = 40, kMinimisedHeight = 20;
    static constexpr uint16_t kMinimisedPixel = 0x1414;
    static constexpr uint16_t kLineColour = 0x7FFF;
    static constexpr int32_t kDensityHue = 349;
    static constexpr int32_t kDragSlop = 4;
    static constexpr const char* kDensityFile = "mdarivup.rle";

    CCourseGump(int32_t x, int32_t y, int32_t art, CMapObj* map, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                int32_t pictureWidth, int32_t pictureHeight);
    ~CCourseGump() override;

    void Draw(const Rect& dirty) override;
    bool HitTest(int32_t px, int32_t py) override;
    void HandleLButtonDown(int32_t px, int32_t py) override;
    void HandleLButtonUp(int32_t px, int32_t py) override;
    void HandleRButtonUp(int32_t px, int32_t py) override;
    void HandleMouseMove(int32_t px, int32_t py) override;
    void HandleMouseDrag(int32_t px, int32_t py) override;
    void HandleMouseIdle() override;
    bool IsCourseGump() override { return true; }
    void OnClose() override;

    // Repaints frame 0: picture, lines, pins, marker, corner art.
    static void Redraw(CCourseGump* window);
    // The server's 0x56 command 7: edit mode on or off, the toggle and the clear button follow.
    void SetEditMode(bool on);

    CMapObj* Map() const;
    // Sends 0x56 for the map item (window coordinates; the builder takes off the picture's corner).
    void SendPin(uint8_t command, int32_t pin, int32_t px, int32_t py) const;
    // The last pin within half the pin art of the point, or -1.
    int32_t PinAt(int32_t px, int32_t py) const;
    // The first pin (0-based) of the nearest segment the point is near (withBox: also within 9
    // pixels of its bounding box), or -1.
    int32_t SegmentNear(int32_t px, int32_t py, bool withBox) const;
    CButtonGump* ClearButton() const;
    CButtonGump* EditButton() const;
    bool Dragging() const { return dragIndex >= 0; }

    int32_t pressed = 0;
    int32_t clickState = 0;
    uint32_t firstClickTime = 0;
    int32_t dragging = 0;
    bool markerShown = false;
    int32_t pressedPin = -1;
    bool rubberBand = false, segmentHidden = false;
    int32_t bandX = 0, bandY = 0;
    struct Neighbour {
        int32_t x = 0, y = 0, number = 0;
    };
    int32_t neighbourCount = 0;
    Neighbour neighbours[2];
    int32_t dragIndex = -1;  // the dragged pin's old 0-based place
    int32_t markerX = 0, markerY = 0;
    int32_t editMode = 0;
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0, pictureWidth = 0, pictureHeight = 0;
    int32_t Art() const { return artNumber_; }
    Bitmap16 backup;
    GumpHandle clearButton, editButton;
    int32_t pressX = 0, pressY = 0;

  private:
    int32_t artNumber_ = 0;
    void StartPinDrag(int32_t px, int32_t py);
    void DrawRubberBand(int32_t px, int32_t py);
    void EraseRubberBand();
    void DrawPin(Bitmap16& f, int32_t px, int32_t py, int32_t number) const;
    void AddPinAt(int32_t px, int32_t py);
};

void BtnCourseEditToggle(CGump* parent);
void BtnCourseClear(CGump* parent);
