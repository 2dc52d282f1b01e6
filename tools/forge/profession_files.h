// The forged profession data: "prof.txt" (nested categories, a strength over the stat range, an
// unknown skill, children joined by comma and full stop), the "professn" text section (titles, the
// empty entry, the introduction, the advanced choice's text, the descriptions), the arts of the
// profession screen (slider pieces 213-216, the title band 1419, the picture frame size 5545, the
// back button 4506/4509/4510, the top-level pictures 5504/5506 and one picture pair N/N+1 per
// record), and for the tests a hostile prof.txt and a large one.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "forge/language_files.h"

namespace forge {

// One block of prof.txt as the forge writes it. Skill names are the file's (SkillIndexFromName's
// table, or an unknown one).
struct ForgedProfession {
    std::string name;
    std::string trueName;
    int32_t desc = 0;
    int32_t gump = 0;
    bool category = false;
    bool topLevel = false;
    int32_t strength = 0, dexterity = 0, intelligence = 0;
    std::vector<std::pair<std::string, int32_t>> skills;
    std::vector<std::string> children;
    // How the Children line joins the names (", " / "." / " ", in turn).
    bool mixedSeparators = false;
};

// Slider pieces: w213 + 3 w214 + w215 = 101, so the thumb (art 216) travels 96 pixels.
constexpr int kSliderLeftWidth = 8, kSliderMiddleWidth = 29, kSliderRightWidth = 6, kSliderHeight = 14;
constexpr int kSliderThumbWidth = 6;
constexpr uint32_t kProfessionPictureFirst = 5570;
// The picture of a profession's plaque (art 1417 holds it at (9, 8)).
constexpr int kProfessionPictureWidth = 98, kProfessionPictureHeight = 62;

// The demo data set, in file order.
const std::vector<ForgedProfession>& DemoProfessions();
// prof.txt for a set of records.
std::string ProfessionFileText(const std::vector<ForgedProfession>& records);
// A file that breaks every rule once: a keyword before the first Begin, an End twice, a child
// that matches nothing, a line of 300 characters, a name with "Beginning" in it, lines without
// values, a number that is not one, a name over 127 characters.
std::string HostileProfessionFileText();
// count records in categories of ten (for the benchmark): every tenth a category naming the
// nine after it.
std::string LargeProfessionFileText(int count);

// The "professn" section for the demo records (entry d + 1 the title of description d, then the
// empty entry, the introduction, the advanced text and the descriptions).
LanguageSectionDesc ProfessionSection();
// The title and description texts the section holds for a description number (-1: advanced).
std::u16string ProfessionTitle(int32_t desc);
std::u16string ProfessionDescription(int32_t desc);
constexpr const char16_t kProfessionIntroduction[] =
    u"Choose a profession to begin, or take the advanced choice to set your own skills.";

bool WriteProfessionFiles(const std::string& installDir, const std::string& cdClientDir, std::string* error);

}  // namespace forge
