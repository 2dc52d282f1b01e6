#include "core/gfx/bitmap16.h"

#include "core/gfx/pixel_memory.h"

Bitmap16::Bitmap16(uint16_t w, uint16_t h) : width(w), height(h), pixels(TakePixelMemory(size_t(w) * h)) {}

Bitmap16::~Bitmap16() { KeepPixelMemory(pixels); }
