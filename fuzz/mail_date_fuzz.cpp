// Arbitrary bytes as the date line of a mail header, and as a header line to cut a bracketed part
// from. The date's result is one of its five codes, a parsed date is a broken-down time whose
// fields are in range, and its fields are read as the scanf form the reader stands in for reads
// them; the cut part is terminated within the capacity and never holds a line end.
// The zone is UTC for the run, so the results do not depend on the machine. The seeds in
// fuzz/corpus/mail_date are written by fuzz/seed_corpus.cpp.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "html/html_document.h"

namespace {

void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "mail_date: %s\n", what);
    std::abort();
}

struct Once {
    Once() { setenv("TZ", "UTC0", 1); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Once once;
    const std::string text(reinterpret_cast<const char*>(data), size);  // cut at its first zero below
    std::tm t{};
    const int r = ParseMailDate(&t, text.c_str());
    Check(r <= 0 && r >= -4, "an unknown result");
    if (r == 0) {
        Check(t.tm_sec >= 0 && t.tm_sec <= 60 && t.tm_min >= 0 && t.tm_min < 60, "minutes or seconds out of range");
        Check(t.tm_hour >= 0 && t.tm_hour < 24 && t.tm_mday >= 1 && t.tm_mday <= 31, "hours or day out of range");
        Check(t.tm_mon >= 0 && t.tm_mon < 12 && t.tm_wday >= 0 && t.tm_wday < 7, "month or weekday out of range");
    }
    // The hand field reader reads as the scanf form it stands in for.
    {
        char weekday[5] = {}, month[4] = {}, zone[16] = {};
        int n[5] = {};
        const int scanned = std::sscanf(text.c_str(), "%4c %3c %d %d:%d:%d %d %15s", weekday, month, &n[0], &n[1],
                                        &n[2], &n[3], &n[4], zone);
        MailDateFields f;
        Check(ReadMailDateFields(text.c_str(), f) == scanned, "the field reader counts other fields than scanf");
        const int read[5] = {f.day, f.hours, f.minutes, f.seconds, f.year};
        for (int i = 0; i < 5 && i + 2 < scanned; ++i) Check(read[i] == n[i], "a number read otherwise than by scanf");
        Check(scanned < 1 || std::string(f.weekday) == weekday, "the weekday read otherwise");
        Check(scanned < 2 || std::string(f.month) == month, "the month read otherwise");
        Check(scanned < 8 || std::string(f.zone) == zone, "the zone read otherwise");
    }
    std::u16string wide;
    for (size_t i = 0; i < size; ++i) wide.push_back(data[i] ? char16_t(data[i]) : u' ');
    for (char16_t opening : {u'<', u'(', u'"', u'{', u'['}) {
        for (size_t capacity : {size_t(1), size_t(4), size_t(64)}) {
            char16_t out[64];
            for (char16_t& u : out) u = 0xFFFF;
            ExtractDelimited(out, wide.c_str(), opening, capacity);
            size_t n = 0;
            while (n < capacity && out[n]) {
                Check(out[n] != u'\r' && out[n] != u'\n', "a line end in the part");
                ++n;
            }
            Check(n < capacity, "not terminated within the capacity");
        }
    }
    return 0;
}
