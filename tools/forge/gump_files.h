// The forged gump-art sets that windows are composed from: a nine-piece frame with ornaments on
// every edge, a frame of which only the top row exists, two three-piece bars (one without its
// middle), a tile, the two-piece highlight of list rows and the minimised look of a window. Each
// piece is one solid colour (FrameSetColour) so that a probe tells which piece lies where. They
// go into gumpidx.mul/gumpart.mul beside the items of art_files.h (the tooltip frame among them).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "forge/data_files.h"

namespace forge {

// (The sets stand from 4300 on: 4000-4031 are the messenger's buttons, messenger_art_files.h.)
// Frame set: pieces base + 0..8 (corners kFrameCorner square, edges and centre kFrameSpan long),
// ornaments base + 11..18: the top and bottom pairs kOrnamentLength wide, the right pair
// kOrnamentLength high, the left pair kLeftOrnamentLong and kLeftOrnamentShort high; all
// kOrnamentThick across. Pieces 9 and 10 are absent.
constexpr uint32_t kFrameSetFirst = 4300;
constexpr int kFrameCorner = 10, kFrameSpan = 20;
constexpr int kOrnamentLength = 40, kOrnamentThick = 6;
constexpr int kLeftOrnamentLong = 60, kLeftOrnamentShort = 10;
// Only pieces 0, 1 and 2 (the frame set's sizes); the rest are absent.
constexpr uint32_t kTopOnlyFrameFirst = 4320;
// Bars: left, middle, right, kBarEnd / kBarMiddle wide and kBarHeight high; the second has no middle.
constexpr uint32_t kBarFirst = 4340, kBrokenBarFirst = 4345;
constexpr int kBarEnd = 8, kBarMiddle = 16, kBarHeight = 12;
constexpr uint32_t kTileArt = 4350;
constexpr int kTileWidth = 30, kTileHeight = 20;
// The highlight of list rows: left and right piece, kHighlightWidth x kHighlightHeight, solid
// except for a transparent slant at their outer ends (HighlightPixelSet tells which).
constexpr uint32_t kHighlightFirst = 5109;
constexpr int kHighlightWidth = 6, kHighlightHeight = 8;
bool HighlightPixelSet(int piece, int x, int y);
// A window's minimised form.
constexpr uint32_t kMinimizedLookArt = 4360;
constexpr int kMinimizedWidth = 64, kMinimizedHeight = 24;

// The colour of every pixel of piece n of a set (distinct and non-zero for n 0..18).
uint16_t FrameSetColour(int piece);

std::vector<IndexedItem> GumpSetItems();

// Writes the gump index and data files anew with GumpItems() and GumpSetItems(), where
// WriteDataFiles put them (the CD client folder when one is given).
bool WriteGumpFiles(const std::string& installDir, const std::string& cdClientDir, std::string* error);

}  // namespace forge
