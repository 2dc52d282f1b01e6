// Raw buffers, the validity word of long-lived objects, and two debug aids (the object tracker
// and the text page of the monochrome monitor). Ownership is explicit everywhere: the validity
// word is a debug assertion on live objects, never a way to test freed memory.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

namespace MemoryManager {
constexpr uint32_t VALID_OBJECT_BIT_PATTERN = 0xfeedbeef;

void start();
void shutdown();
bool isStarted();
void* GetMem(long size);
void FreeMem(void* p, const char* label);
// The caller reads the object's validity word itself (a live object's) and passes its own place.
bool validateRawPointer(const void* p, uint32_t validationWord, const char* file, int line);
}  // namespace MemoryManager

// The object tracker: its presence turns on the live-pointer checks of list walks. Objects
// unlink themselves from their lists when destroyed, so a live check is a null check.
class ObjectTracker {
  public:
    void Register(const void*) {}
    void Unregister(const void*) {}
    void Clear() {}
};
extern std::unique_ptr<ObjectTracker> g_objectTracker;
void CreateObjectTracker();
void DeleteObjectTracker();
bool IsLivePointer(const void* p);

namespace MonochromeMonitor {
constexpr int SCREEN_WIDTH = 80;
constexpr int SCREEN_HEIGHT = 25;
void startup();
void setMode(int mode);
void putchar(char c);
// The 4000-byte page (character and attribute per cell) and the position, for tests.
const uint8_t* page();
int column();
int line();
void resetForTest();
}  // namespace MonochromeMonitor
