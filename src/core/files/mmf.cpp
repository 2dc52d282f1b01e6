/*
 * Wraps platform::MappedFile in two classes that own a mapping and hand out raw pointers into it.
 * Both work alike: the constructor only stores the name, Open makes the mapping, and Close or the
 * destructor drops it. Open starts with Close, so pointers from an earlier Open are dead even when
 * the new one fails. The helpers at the top build the failure texts for both classes.
 */
#include "core/files/mmf.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "core/app/mv_report.h"
#include "platform/file_system.h"
#include "platform/mapped_file.h"
#include "platform/message_box.h"

namespace {
std::string CheckedName(const char* name) {
    // Runs in the constructors' initializer lists, because building a std::string from null is
    // undefined; it counts on fatal not returning.
    if (!name) MVReport::fatal("CMMF::setName: new_name == NULL\n");
    return name;
}

std::string Format(const char* fmt, ...) MV_PRINTF(1, 2);
std::string Format(const char* fmt, ...) {
    // Longer text is cut to fit and still ends in a zero byte.
    char text[1400];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    return text;
}
// A name that is there but is no file gets its cause in words: its error number alone would
// read as if the file were missing.
std::string Cause(int error) {
    if (error != EISDIR && error != ELOOP && error != platform::fs::kNotRegularFile) return "";
    std::string text = platform::fs::ErrorText(error);
    // Makes a sentence of the text by raising its first letter, which must be a lower-case ASCII
    // one.
    if (!text.empty()) text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return " " + text + ".";
}
}  // namespace

void ReportOutOfMemory() {
    // An installed handler is expected to end the program; should it return, the fatal report
    // does.
    if (std::new_handler h = std::get_new_handler()) h();
    MVReport::fatal("Out of memory\n");
}

CMMF::CMMF(const char* name) : name_(CheckedName(name)) {
    MVReport::message("CMMF::CMMF: begin. file '%s'\n", name_.c_str());
}

// Defined here because unique_ptr needs the complete MappedFile to destroy it, and the header only
// declares that type.
CMMF::~CMMF() { Close(); }

const uint8_t* CMMF::Open() {
    Close();
    if (name_.empty()) return nullptr;
    platform::MappedFile::Failure failure;
    map_ = platform::MappedFile::OpenRead(name_, failure);
    if (!map_) {
        // Memory failure is checked first, since ReportOutOfMemory does not return and no box
        // should be built after it.
        if (failure.outOfMemory()) ReportOutOfMemory();
        // An emptied file has nothing to map: its error number alone would read as a fault.
        const std::string cause =
            failure.emptyFile ? " The file " + name_ + " is empty (0 bytes)." : Cause(failure.error);
        const std::string text =
            failure.stage == platform::MappedFile::Stage::OpenFile
                ? Format("Failed to open mmf %s: Error %d.", name_.c_str(), failure.error)
                : Format("Failed to create mapping for mmf %s: Error %d.", name_.c_str(), failure.error);
        platform::ShowMessageBox("MMF Error", text + cause, platform::BoxIcon::Error);
        return nullptr;
    }
    view_ = map_->data();
    size_ = map_->size();
    return view_;
}

uint64_t CMMF::Read(uint64_t offset, uint64_t length, void* destination) const {
    // Subtracting after the offset check avoids a sum that could wrap: with size 100 and offset
    // 90, length 20 exceeds the 10 bytes left and is refused.
    if (!view_ || !destination || offset > size_ || length > size_ - offset) {
        MVReport::error("CMMF::Read: %llu bytes at %llu are outside '%s' (%llu bytes)\n",
                        static_cast<unsigned long long>(length), static_cast<unsigned long long>(offset), name_.c_str(),
                        static_cast<unsigned long long>(size_));
        return 0;
    }
    if (length) std::memcpy(destination, view_ + offset, static_cast<size_t>(length));
    return length;
}

void CMMF::Close() {
    map_.reset();
    view_ = nullptr;
    size_ = 0;
}

// Here size_ is the length asked for, not one found in the file, so it survives Close and serves
// the next Open.
CMMF_Wr::CMMF_Wr(const char* name, uint64_t size) : name_(CheckedName(name)), size_(size) {
    MVReport::message("CMMF_Wr::CMMF_Wr(const char *theName, int theSize): begin.\n");
}

CMMF_Wr::~CMMF_Wr() { Close(); }

uint8_t* CMMF_Wr::Open() {
    Close();
    if (name_.empty()) return nullptr;
    platform::MappedFile::Failure failure;
    map_ = platform::MappedFile::OpenReadWrite(name_, size_, failure);
    if (!map_) {
        if (failure.outOfMemory()) ReportOutOfMemory();
        // A file that cannot be opened gets a box; one that opens but cannot be mapped gets only a
        // log line.
        if (failure.stage == platform::MappedFile::Stage::OpenFile) {
            platform::ShowMessageBox(
                "MMF Error",
                Format("Failed to open mmf_wr %s: Error %d.", name_.c_str(), failure.error) + Cause(failure.error),
                platform::BoxIcon::Error);
        } else {
            MVReport::error(
                "CMMF_Wr::Open: %s\n",
                Format("Failed to create mapping for mmf_wr %s: Error %d.", name_.c_str(), failure.error).c_str());
        }
        return nullptr;
    }
    view_ = map_->writableData();
    return view_;
}

void CMMF_Wr::Close() {
    // The flush needs the live mapping, so it comes before the reset. map_ is null after a failed
    // Open or an earlier Close.
    if (map_) map_->Flush();
    map_.reset();
    view_ = nullptr;
}
