// CSequence: the records of an effect sequence that the server has the client record (effects,
// mobile animations, sounds), replayed one after another for a number of repeats. Each record
// keeps its kind (the key) and an owned copy of its bytes with their length, so that the
// player reads them through a bounded ByteReader.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

class CSequence {
  public:
    struct Node {
        int32_t key = 0;
        std::unique_ptr<uint8_t[]> data;  // null for an empty block
        uint32_t length = 0;
        std::unique_ptr<Node> next;
    };

    CSequence();
    virtual ~CSequence();
    CSequence(const CSequence&) = delete;
    CSequence& operator=(const CSequence&) = delete;

    // Appends a node with a copy of the length bytes at data; false (nothing appended) when
    // data is null with a non-zero length, memory runs out or the record limit is reached (the
    // first record dropped by the limit is logged).
    bool Append(int32_t key, const void* data, size_t length);

    const Node* first() const { return first_.get(); }
    size_t count() const { return count_; }

    // The most records Append keeps; a recording made for the server sets its cap here.
    size_t recordLimit = SIZE_MAX;

    // The record being played and the repeats left; both 0 at construction.
    const Node* currentRecord = nullptr;
    uint8_t repeatCount = 0;

  private:
    std::unique_ptr<Node> first_;
    Node* last_ = nullptr;
    size_t count_ = 0;
    bool limitLogged_ = false;
};
