// Cuts what a client sent (after the stream transform is undone) into messages by the shared
// length table. The server is strict: an id without a row or a variable length below 3 is a
// protocol error, not something to guess around, because the tests want to see the fault.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testshard {

class MessageFramer {
  public:
    enum class Result { Message, NeedMore, Error };

    void append(const uint8_t* data, size_t size) { buffer_.insert(buffer_.end(), data, data + size); }
    // Takes the next complete message off the front into message (id and length field included).
    // On Error, error says why and the buffer is left as it was.
    Result next(std::vector<uint8_t>& message, std::string& error);
    size_t buffered() const { return buffer_.size(); }
    void clear() { buffer_.clear(); }

  private:
    std::vector<uint8_t> buffer_;
};

}  // namespace testshard
