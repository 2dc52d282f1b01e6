// Memory-mapped views of files: a private read-only view of a whole file, and a shared read-write
// view of a file made to a given size (its disk space reserved up front, so that a full disk is
// an error when opening and not a fault when writing through the view). Also the hooks with
// which the sanitizer build marks bytes that callers may no longer read.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class MappedFile {
  public:
    // Where an attempt failed, with the system error number.
    enum class Stage { None, OpenFile, CreateMapping, MapView };
    struct Failure {
        Stage stage = Stage::None;
        int error = 0;
        bool emptyFile = false;  // the file is there and has no bytes (the error is EINVAL)
        bool outOfMemory() const;
    };

    // The whole file, read-only. Only a regular file opens (a folder fails with EISDIR, a pipe or
    // device with fs::kNotRegularFile, at Stage::OpenFile); an empty file cannot be mapped
    // (Stage::CreateMapping).
    static std::unique_ptr<MappedFile> OpenRead(const std::string& path, Failure& failure);
    // The file created if missing, made exactly `size` bytes long (size > 0) and mapped shared. A
    // symbolic link or anything but a regular file at the name is refused (Stage::OpenFile).
    static std::unique_ptr<MappedFile> OpenReadWrite(const std::string& path, uint64_t size, Failure& failure);

    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    const uint8_t* data() const { return data_; }
    uint8_t* writableData() { return writable_ ? data_ : nullptr; }
    uint64_t size() const { return size_; }
    // Write the shared view back to its file now.
    bool Flush();

  private:
    MappedFile(int fd, uint8_t* data, uint64_t size, bool writable)
        : fd_(fd), data_(data), size_(size), writable_(writable) {}
    int fd_;
    uint8_t* data_;
    uint64_t size_;
    bool writable_;
};

// Sanitizer builds: reads of poisoned bytes are reported as errors. Elsewhere these do nothing.
bool MemoryPoisoningAvailable();
void PoisonMemory(const void* p, size_t n);
void UnpoisonMemory(const void* p, size_t n);

}  // namespace platform
