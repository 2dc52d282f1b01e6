// Keys into a full unicode field: 10,000 keys per iteration (Backspace, then a letter, so the
// field stays at its 181 units) with the caret in the middle of the text. The field's own key
// handling without its picture (Redraw skipped) runs beside a naive std::u16string that erases
// and inserts at the caret and measures the whole text again after every key, and beside the
// field with Redraw after every key as the player's typing runs it.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "controls/input_control_gump.h"
#include "core/gfx/unicode_font.h"
#include "forge/unifont_files.h"

namespace {

constexpr int kKeys = 10000;
constexpr int32_t kWidth = 400, kHeight = 24;

struct Font {
    std::vector<uint8_t> bytes = forge::UnifontFile(forge::ForgedUnifontGlyphs(1));
    Font() {
        UnicodeResetForTest();
        UnicodeAttachFontForTest(1, bytes.data(), bytes.size());
    }
    ~Font() { UnicodeResetForTest(); }
};

std::u16string FullText() {
    const char* words = "The quick brown fox jumps over 13 lazy dogs ";
    std::u16string t;
    for (size_t i = 0; t.size() < size_t(CUnicodeInputControlGump::kMaxChars); ++i)
        t += char16_t(words[i % std::char_traits<char>::length(words)]);
    return t;
}

// The field with its picture left out, so that only the key handling is measured.
class QuietField : public CUnicodeInputControlGump {
  public:
    QuietField()
        : CUnicodeInputControlGump(0, 0, 0, kWidth, kHeight, InputControl::kText, CUnicodeInputControlGump::kMaxChars,
                                   1, 0, 1, 0, 0) {}
    void Redraw() override {}
};

template <typename Field>
void TypeIntoFullField(benchmark::State& state) {
    Font font;
    Field field;
    field.SetText(FullText());
    field.SetCaret(CUnicodeInputControlGump::kMaxChars / 2);
    for (auto _ : state) {
        for (int k = 0; k < kKeys; k += 2) {
            field.OnKey(InputControl::kBackspace);
            field.OnKey(uint32_t('a' + k % 26));
        }
        benchmark::DoNotOptimize(field.textLength());
    }
    state.counters["length"] = field.textLength();
    state.SetItemsProcessed(state.iterations() * kKeys);
}

void BM_UnicodeFieldKeysNoRedraw(benchmark::State& state) { TypeIntoFullField<QuietField>(state); }

// The reference: the same keys on a std::u16string, measuring the text after each.
void BM_NaiveU16StringKeys(benchmark::State& state) {
    Font font;
    UnicodeSetFont(1);
    std::u16string text = FullText();
    size_t caret = text.size() / 2;
    int64_t width = 0;
    for (auto _ : state) {
        for (int k = 0; k < kKeys; k += 2) {
            text.erase(caret - 1, 1);
            --caret;
            width += UnicodeCalcInfo(text.c_str()).width;
            text.insert(caret, 1, char16_t('a' + k % 26));
            ++caret;
            width += UnicodeCalcInfo(text.c_str()).width;
        }
        benchmark::DoNotOptimize(width);
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}

// The field as typing runs it: its picture rebuilt after every key.
class DrawnField : public CUnicodeInputControlGump {
  public:
    DrawnField()
        : CUnicodeInputControlGump(0, 0, 0, kWidth, kHeight, InputControl::kText, CUnicodeInputControlGump::kMaxChars,
                                   1, 0, 1, 0, 0) {}
};
void BM_UnicodeFieldKeysWithRedraw(benchmark::State& state) { TypeIntoFullField<DrawnField>(state); }

}  // namespace

BENCHMARK(BM_UnicodeFieldKeysNoRedraw);
BENCHMARK(BM_NaiveU16StringKeys);
BENCHMARK(BM_UnicodeFieldKeysWithRedraw);
