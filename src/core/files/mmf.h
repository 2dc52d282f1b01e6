// Memory-mapped data files. CMMF is a read-only view of a whole file (the data files, the patch
// file, the unicode fonts); CMMF_Wr a read-write view of a file of a given size (the disk cache).
// A view that cannot be made is reported (a box for read-only files, a log line for CMMF_Wr) and
// Open returns null; running out of memory goes to the allocator's out-of-memory handler.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class MappedFile;
}

class CMMF {
  public:
    explicit CMMF(const char* name);
    ~CMMF();
    CMMF(const CMMF&) = delete;
    CMMF& operator=(const CMMF&) = delete;

    // The view of the whole file, or null.
    const uint8_t* Open();
    // Copy length bytes from offset; a range outside the file copies nothing and returns 0.
    uint64_t Read(uint64_t offset, uint64_t length, void* destination) const;
    void Close();

    const uint8_t* view() const { return view_; }
    uint64_t size() const { return size_; }
    const std::string& name() const { return name_; }

  private:
    std::string name_;
    std::unique_ptr<platform::MappedFile> map_;
    const uint8_t* view_ = nullptr;
    uint64_t size_ = 0;
};

class CMMF_Wr {
  public:
    CMMF_Wr(const char* name, uint64_t size);
    ~CMMF_Wr();
    CMMF_Wr(const CMMF_Wr&) = delete;
    CMMF_Wr& operator=(const CMMF_Wr&) = delete;

    // The view of the file, made exactly size bytes long, or null.
    uint8_t* Open();
    // Flush the view to the file and unmap it.
    void Close();

    uint8_t* view() const { return view_; }
    uint64_t size() const { return size_; }
    const std::string& name() const { return name_; }

  private:
    std::string name_;
    std::unique_ptr<platform::MappedFile> map_;
    uint8_t* view_ = nullptr;
    uint64_t size_ = 0;
};

// What every allocation failure does: the installed new-handler (the application's "Out of
// memory" box and exit), else a fatal report.
[[noreturn]] void ReportOutOfMemory();
