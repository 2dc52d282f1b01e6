/*
 * Maps files into memory and returns each mapping as an object that owns both the descriptor and
 * the view until it is destroyed. The two openers go through the same stages: open, check the kind
 * of file, settle the size, map. At the first failure they record the stage and the error number,
 * close the descriptor and return null. The poison functions at the end become sanitizer calls or
 * nothing, depending on the build.
 */
#include "platform/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_system.h"

#if defined(__SANITIZE_ADDRESS__)
#define MV_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MV_ASAN 1
#endif
#endif
#ifdef MV_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace platform {

bool MappedFile::Failure::outOfMemory() const { return error == ENOMEM; }

std::unique_ptr<MappedFile> MappedFile::OpenRead(const std::string& path, Failure& failure) {
    failure = {};
    // Without blocking: a pipe in place of a data file must fail here, not hang the start.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        failure = {Stage::OpenFile, errno};
        return nullptr;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        failure = {Stage::OpenFile, errno};
        ::close(fd);
        return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
        failure = {Stage::OpenFile, S_ISDIR(st.st_mode) ? EISDIR : fs::kNotRegularFile};
        ::close(fd);
        return nullptr;
    }
    // mmap refuses a length of zero, so an empty file is turned away here, with emptyFile set to
    // tell it from another EINVAL.
    if (st.st_size <= 0) {
        failure = {Stage::CreateMapping, EINVAL, true};
        ::close(fd);
        return nullptr;
    }
    uint64_t size = static_cast<uint64_t>(st.st_size);
    void* p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (p == MAP_FAILED) {
        failure = {Stage::MapView, errno};
        ::close(fd);
        return nullptr;
    }
    ::madvise(p, size, MADV_RANDOM);
    return std::unique_ptr<MappedFile>(new MappedFile(fd, static_cast<uint8_t*>(p), size, false));
}

std::unique_ptr<MappedFile> MappedFile::OpenReadWrite(const std::string& path, uint64_t size, Failure& failure) {
    failure = {};
    // The program's own file: never through a link planted at its name, and never a pipe.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0) {
        failure = {Stage::OpenFile, errno};
        return nullptr;
    }
    // Zeroed, so that a failed fstat leaves st_mode at 0: the failure below then reports errno,
    // and a mode that is set means the wrong kind of file.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        failure = {Stage::OpenFile, S_ISDIR(st.st_mode) ? EISDIR : (st.st_mode ? fs::kNotRegularFile : errno)};
        ::close(fd);
        return nullptr;
    }
    // O_NONBLOCK was needed only for the open itself; the file is known to be regular by now.
    int fl = ::fcntl(fd, F_GETFL);
    if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    // ftruncate works both ways: a longer file loses its tail, a shorter one grows with bytes that
    // read as zero.
    if (size == 0 || static_cast<uint64_t>(static_cast<off_t>(size)) != size ||
        ::ftruncate(fd, static_cast<off_t>(size)) != 0) {
        failure = {Stage::CreateMapping, size == 0 ? EINVAL : errno};
        ::close(fd);
        return nullptr;
    }
    // Reserve the blocks now: writing through a view of a sparse file on a full disk is a fault.
    int rc = ::posix_fallocate(fd, 0, static_cast<off_t>(size));
    // posix_fallocate returns its error and does not set errno. EOPNOTSUPP and EINVAL pass, so
    // that a file system without preallocation still works, though with no blocks reserved; a full
    // disk (ENOSPC) fails here.
    if (rc != 0 && rc != EOPNOTSUPP && rc != EINVAL) {
        failure = {Stage::CreateMapping, rc};
        ::close(fd);
        return nullptr;
    }
    void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) {
        failure = {Stage::MapView, errno};
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<MappedFile>(new MappedFile(fd, static_cast<uint8_t*>(p), size, true));
}

MappedFile::~MappedFile() {
    if (data_) {
        // Before the unmapping: a later mapping may get the same addresses, and marks left behind
        // would make its valid reads be reported.
        UnpoisonMemory(data_, static_cast<size_t>(size_));
        ::munmap(data_, size_);
    }
    if (fd_ >= 0) ::close(fd_);
}

bool MappedFile::Flush() {
    if (!writable_ || !data_) return false;
    // MS_SYNC returns only after the write has been carried out, so its errors show in the result.
    return ::msync(data_, size_, MS_SYNC) == 0;
}

#ifdef MV_ASAN
bool MemoryPoisoningAvailable() { return true; }
void PoisonMemory(const void* p, size_t n) {
    if (p && n) ASAN_POISON_MEMORY_REGION(p, n);
}
void UnpoisonMemory(const void* p, size_t n) {
    if (p && n) ASAN_UNPOISON_MEMORY_REGION(p, n);
}
#else
bool MemoryPoisoningAvailable() { return false; }
void PoisonMemory(const void*, size_t) {}
void UnpoisonMemory(const void*, size_t) {}
#endif

}  // namespace platform
