/*
 * Builds a singly linked list of copied byte blocks behind an owning head pointer, with a raw tail
 * pointer so that adding at the end needs no walk. A node is filled completely before it is
 * linked, so a failed append leaves the list and its count as they were.
 */
#include "core/text/sequence.h"

#include <cstring>
#include <new>

#include "core/app/mv_report.h"

CSequence::CSequence() { MVReport::outputText("CSequence::CSequence(): begin.\n"); }

// Move assignment empties next before the old head is deleted, so each node goes alone.
CSequence::~CSequence() {
    // Iterative: a long recording must not cost a deep recursion.
    while (first_) first_ = std::move(first_->next);
}

bool CSequence::Append(int32_t key, const void* data, size_t length) {
    if ((!data && length) || length > UINT32_MAX) {
        MVReport::error("CSequence::Append: bad block (%zu bytes) for record kind %d.\n", length,
                        static_cast<int>(key));
        return false;
    }
    if (count_ >= recordLimit) {
        if (!limitLogged_)
            MVReport::error("CSequence::Append: the sequence holds %zu records; further records dropped.\n", count_);
        limitLogged_ = true;
        return false;
    }
    std::unique_ptr<Node> node(new (std::nothrow) Node);
    if (node && length) node->data.reset(new (std::nothrow) uint8_t[length]);
    if (!node || (length && !node->data)) {
        MVReport::error("CSequence::Append: out of memory for %zu bytes.\n", length);
        return false;
    }
    if (length) std::memcpy(node->data.get(), data, length);
    node->key = key;
    node->length = static_cast<uint32_t>(length);
    // Taken before the move below, which leaves node null.
    Node* added = node.get();
    (last_ ? last_->next : first_) = std::move(node);
    last_ = added;
    ++count_;
    return true;
}
