/*
 * Exercises CSequence as a linked list of keyed byte blocks: records are appended at the end,
 * walked from first() along next, and released with the sequence. The report log is started before
 * the first sequence exists and read only after both sequences are gone, so the lines written by
 * the constructor and by the refused append can be looked up in it.
 */
#include "core/text/sequence.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/app/mv_report.h"
#include "core/files/byte_reader.h"
#include "support/test_env.h"

namespace {

TEST(CSequence, AppendsOwnedCopiesInOrder) {
    MVReport::start();
    {
        CSequence seq;
        EXPECT_EQ(seq.first(), nullptr);
        EXPECT_EQ(seq.currentRecord, nullptr);
        EXPECT_EQ(seq.repeatCount, 0);

        uint8_t sound[8] = {0x00, 0x2A, 0x05, 0x00, 0x06, 0x00, 0x07, 0x00};
        ASSERT_TRUE(seq.Append(8, sound, sizeof sound));
        sound[1] = 0xFF;  // the record keeps its own copy
        ASSERT_TRUE(seq.Append(7, nullptr, 0));
        ASSERT_TRUE(seq.Append(3, "xy", 2));
        // A null block passes with length 0 but not with length 5. The refused call must leave the
        // list as it was, which is why the "xy" record is checked to be the last one.
        EXPECT_FALSE(seq.Append(4, nullptr, 5));

        const CSequence::Node* n = seq.first();
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->key, 8);
        ASSERT_EQ(n->length, 8u);
        ByteReader r(n->data.get(), n->length);
        // Bytes 00 2A read big-endian give 0x2A; a record sharing the caller's array would now
        // give 0x00FF.
        EXPECT_EQ(r.u16be(), 0x2A);
        n = n->next.get();
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->key, 7);
        EXPECT_EQ(n->length, 0u);
        n = n->next.get();
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(n->data.get()), n->length), "xy");
        EXPECT_EQ(n->next, nullptr);

        seq.currentRecord = seq.first();
        seq.repeatCount = 255;
    }
    {
        // A long recording is freed without deep recursion.
        CSequence* seq = new CSequence;
        // With each node owning the next, plain nested destruction would need one stack frame or
        // more per record, 200000 deep here.
        for (int i = 0; i < 200000; ++i) ASSERT_TRUE(seq->Append(i, &i, sizeof i));
        delete seq;  // through the virtual destructor
    }
    std::string log = mvtest::ReadFile(MVReport::logFileName());
    EXPECT_NE(log.find("CSequence::CSequence(): begin.\n"), std::string::npos);
    EXPECT_NE(log.find("CSequence::Append: bad block (5 bytes) for record kind 4.\n"), std::string::npos);
    MVReport::resetForTest();
}

}  // namespace
