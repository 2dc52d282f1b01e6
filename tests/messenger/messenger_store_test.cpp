#include "messenger/messenger_store.h"

#include <gtest/gtest.h>

#include "messenger/link_lines.h"

namespace {
using namespace MessengerStore;

class MessengerStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        FreeMessages();
        FreeAddresses();
    }
    void TearDown() override {
        FreeMessages();
        FreeAddresses();
    }
    static std::u16string Record(int id, const char16_t* to, const char16_t* from, const char16_t* date,
                                 const char16_t* subject, int read) {
        const std::string n = std::to_string(id);
        return std::u16string(n.begin(), n.end()) +
               u"\r\nTo: " + to + u"\r\nFrom: " + from + u"\r\nDate: " + date + u"\r\nSubject: " + subject +
               u"\r\nRead: " + char16_t(u'0' + read) + u"\r\n";
    }
    static std::vector<int32_t> Ids() {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < MessageCount(); ++i) ids.push_back(Message(i)->id);
        return ids;
    }
    mvtest::ScopedLink link_;
};

// Recipients in unit order (capital first), then by date; records of one recipient with dates
// in one year sort by date; a bad date sorts first with "?".
TEST_F(MessengerStoreTest, ListSortsByRecipientThenDate) {
    const std::u16string list =
        u"\r\n" + Record(5, u"<b@x> \"bea\"", u"<s@x> \"S\"", u"Tue Mar  3 10:00:00 2026 +0000", u"late", 1) +
        Record(6, u"<b@x> \"bea\"", u"<s@x> \"S\"", u"Mon Jan  5 10:00:00 2026 +0000", u"early", 0) +
        Record(7, u"<B@x> \"Bea\"", u"<s@x> \"S\"", u"Mon Jan  5 10:00:00 2026 +0000", u"capital", 1) +
        Record(8, u"<b@x> \"bea\"", u"<s@x> \"S\"", u"whenever", u"undated", 1);
    ParseMessageList(list);
    EXPECT_EQ(Ids(), (std::vector<int32_t>{7, 8, 6, 5}));
    EXPECT_TRUE(MessagesSorted());
    const MailRecord* undated = MessageById(8);
    ASSERT_NE(undated, nullptr);
    EXPECT_EQ(undated->dateText, u"?");
    EXPECT_EQ(undated->sortTime, 0);
    const MailRecord* early = MessageById(6);
    EXPECT_EQ(early->toName, u"bea");
    EXPECT_EQ(early->toAddress, u"b@x");
    EXPECT_EQ(early->fromName, u"S");
    EXPECT_EQ(early->subject, u"early");
    EXPECT_EQ(early->read, 0);
    EXPECT_EQ(CountUnread(), 1);
}

// Dates far past 1968 still order (the sort time is 64 bits) and give two-digit years.
TEST_F(MessengerStoreTest, DatesAcrossCenturiesKeepTheirOrder) {
    struct Case {
        const char16_t* date;
        const char16_t* text;
    };
    const Case cases[] = {  // in time order
        {u"Wed Dec 31 23:00:00 1969", u"12/31/69"},
        {u"Tue Jul  4 12:00:00 2000", u"7/4/00"},
        {u"Sat Jan  1 00:00:00 2050", u"1/1/50"},
    };
    int64_t previous = -1;
    for (const Case& c : cases) {
        std::u16string shown;
        int64_t sort = 0;
        ParseDate(c.date, shown, sort);
        EXPECT_EQ(shown, c.text) << std::string(shown.begin(), shown.end());
        EXPECT_GT(sort, previous);
        previous = sort;
    }
    EXPECT_GT(previous, int64_t(INT32_MAX));
}

// A date whose year is out of range shows as "?" and sorts first, as any date that does not parse.
TEST_F(MessengerStoreTest, ADateAtTheEndOfTheYearRangeShowsAsUnknown) {
    for (const char16_t* date : {u"Wed Dec 31 23:59:59 2147483647 -1200", u"Thu Jan  1 00:00:00 -2147483648 +1200"}) {
        std::u16string shown = u"x";
        int64_t sort = 1;
        ParseDate(date, shown, sort);
        EXPECT_EQ(shown, u"?");
        EXPECT_EQ(sort, 0);
    }
}

// A NEW_ADDRESS mail from the absent sender is not stored: "/o " with its id goes, then "/b ".
TEST_F(MessengerStoreTest, NewAddressMailAsksForTheBook) {
    ParseMessageList(u"\r\n" + Record(9, u"<me@x> \"Me\"", u"\"0\"<0@0>(0)", u"x", u"NEW_ADDRESS from Bo", 0) +
                     Record(10, u"<me@x> \"Me\"", u"<b@x> \"Bo\"", u"x", u"hello", 0));
    EXPECT_EQ(Ids(), (std::vector<int32_t>{10}));
    EXPECT_EQ(mvtest::QueuedLines(), (std::vector<std::u16string>{u"/o 9\r\n", u"/b \r\n"}));
}

// At most 1999 records; every field at most 255 units.
TEST_F(MessengerStoreTest, ListsAndFieldsAreBounded) {
    std::u16string list;
    for (int i = 1; i <= 2000; ++i) list += Record(i, u"<a@x> \"A\"", u"<b@x> \"B\"", u"x", u"s", 1);
    ParseMessageList(list);
    EXPECT_EQ(MessageCount(), kMaxRecords);
    FreeMessages();
    const std::u16string w(300, u'w');
    ParseMessageList(Record(1, (u"<" + w + u"> \"" + w + u"\"").c_str(), (u"<" + w + u">").c_str(),
                            (u"Tue Jul  4 12:00:00 2000 " + w).c_str(), w.c_str(), 0));
    ASSERT_EQ(MessageCount(), 1);
    const MailRecord* r = Message(0);
    EXPECT_EQ(r->toAddress.size(), kMaxFieldUnits);
    EXPECT_EQ(r->toName.size(), kMaxFieldUnits);
    EXPECT_EQ(r->fromAddress.size(), kMaxFieldUnits);
    EXPECT_EQ(r->subject.size(), kMaxFieldUnits);
    EXPECT_EQ(r->dateText, u"?");  // the zone of 300 units does not parse
}

// Bodies: the dot line is cut, a short body stays, DEAD asks for the list and changes nothing, an
// unknown id gives -1.
TEST_F(MessengerStoreTest, BodiesByIdWithDeadAndTheDotLine) {
    ParseMessageList(Record(3, u"<a@x> \"A\"", u"<b@x> \"B\"", u"x", u"s", 0) +
                     Record(4, u"<a@x> \"A\"", u"<b@x> \"B\"", u"x", u"t", 0));
    struct Case {
        std::u16string text;
        int32_t id;  // the record that got the body; 0: none
        std::u16string body;
    };
    const Case cases[] = {
        {u"3\r\nTo: <a@x>\r\n\r\nline one\r\nline two\r\n.\r\n", 3, u"line one\r\nline two"},
        {u"4\r\nTo: <a@x>\r\n\r\nhi", 4, u"hi"},
        {u"4\r\nDEAD\r\n", 0, u""},
        {u"77\r\nTo: <a@x>\r\n\r\nnobody's\r\n.\r\n", 0, u""},
    };
    for (const Case& c : cases) {
        const int32_t index = SetMessageBody(c.text);
        if (c.id == 0) {
            EXPECT_EQ(index, -1);
            continue;
        }
        ASSERT_GE(index, 0);
        EXPECT_EQ(Message(index)->id, c.id);
        EXPECT_EQ(Message(index)->bodyLoaded, 1);
        EXPECT_EQ(Message(index)->body, c.body);
    }
    EXPECT_EQ(mvtest::QueuedLines(), (std::vector<std::u16string>{u"/s \r\n"}));
    EXPECT_EQ(MessageCount(), 2);
}

// Flagged entries (description starting with a unit of 5 or less) come first; each group by name,
// then description; lookups by key survive a new book.
TEST_F(MessengerStoreTest, AddressBookOrderAndKeys) {
    ParseAddressBook(u"\r\n<z@x> \"Zed\" (friend)\r\n<a@x> \"Amy\" (b)\r\n<a2@x> \"Amy\" (a)\r\n"
                     u"<f@x> \"Zoe\" (\x01staff)\r\n.\r\n<after@x> \"After\" ()\r\n");
    ASSERT_EQ(AddressCount(), 4);
    EXPECT_EQ(Address(0)->name, u"Zoe");
    EXPECT_EQ(Address(0)->flagged, 1);
    EXPECT_EQ(Address(1)->address, u"a2@x");
    EXPECT_EQ(Address(2)->address, u"a@x");
    EXPECT_EQ(Address(3)->name, u"Zed");
    EXPECT_TRUE(AddressesSorted());
    const AddressKey zed = KeyOf(3);
    ResetAddresses();
    ParseAddressBook(u"<z@x> \"Zed\" (friend)\r\n<b@x> \"Al\" ()\r\n.\r\n");
    EXPECT_EQ(FindAddress(zed), 1);
    EXPECT_EQ(FindAddress({u"a@x", u"Amy"}), -1);
}

// A window that kept an id finds the same mail after a new list, or nothing.
TEST_F(MessengerStoreTest, IdsResolveAcrossANewList) {
    ParseMessageList(Record(1, u"<a@x> \"A\"", u"<b@x> \"B\"", u"x", u"one", 0) +
                     Record(2, u"<c@x> \"C\"", u"<b@x> \"B\"", u"x", u"two", 0));
    ResetMessages();
    EXPECT_EQ(ListStatus(), MessengerLink::kListProcessing);
    ParseMessageList(Record(0x7fff, u"<0@x> \"0\"", u"<b@x> \"B\"", u"x", u"new", 0) +
                     Record(2, u"<c@x> \"C\"", u"<b@x> \"B\"", u"x", u"two", 0));
    ASSERT_NE(MessageById(2), nullptr);
    EXPECT_EQ(MessageById(2)->subject, u"two");
    EXPECT_EQ(FindMessage(1), -1);
    EXPECT_TRUE(DeleteMessageById(2));
    EXPECT_FALSE(DeleteMessageById(2));
}
}  // namespace
