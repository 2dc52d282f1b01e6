// The memory of 16-bit pictures of controls and windows (at least 2 K pixels: work buffers and
// the frame buffer; a screen of 640 x 480 is 600 KB). A freed one is kept for the next picture of
// the same pixel count or a little smaller (down to half), up to kMaxKeptPixelBytes and
// kMaxKeptPictures in all, oldest dropped first: screens that are closed and built again (the
// login road's windows, rebuilt for each list the server sends, and the frame at each change of
// the game view) reuse it instead of mapping fresh pages. A picture taken here is zeroed either
// way. Any thread (the kept memory has a lock of its own); sanitizer builds poison what is kept,
// so a use after free is still found.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr size_t kMaxKeptPixelBytes = size_t(8) << 20;
inline constexpr size_t kMaxKeptPictures = 64;

// n zeroed pixels: kept memory of n to 2n pixels when there is some (the smallest such).
std::vector<uint16_t> TakePixelMemory(size_t n);
// The pixels of a picture that is freed: kept when large enough, else freed; v is left empty.
void KeepPixelMemory(std::vector<uint16_t>& v);
// What is kept, and freeing it all (tests; a shutdown may too).
size_t KeptPixelBytes();
void ReleaseKeptPixelMemory();
