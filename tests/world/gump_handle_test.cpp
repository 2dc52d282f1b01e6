// The window registry behind GumpHandle: an id names its gump until the gump closes, a closed
// gump's pointer still gives its id until the gump is freed, and ids are never reused.
#include "world/gump_handle.h"

#include <gtest/gtest.h>

namespace {

TEST(GumpHandleTest, AnIdNamesItsGumpUntilTheCloseAndIsNeverReused) {
    // Stand-ins for gumps: the registry keeps their addresses and never reads them.
    alignas(16) static char storage[2][16];
    const CGump* gump = reinterpret_cast<const CGump*>(storage[0]);
    const CGump* other = reinterpret_cast<const CGump*>(storage[1]);

    EXPECT_EQ(GumpHandle(nullptr).id(), 0u);
    EXPECT_EQ(GumpHandle(gump).id(), 0u) << "an unregistered gump";
    const uint32_t id = GumpHandles::Register(gump);
    const uint32_t otherId = GumpHandles::Register(other);
    ASSERT_NE(id, 0u);
    EXPECT_NE(id, otherId);
    const GumpHandle handle(gump);
    EXPECT_EQ(handle.id(), id);
    EXPECT_EQ(handle, GumpHandle::FromId(id));
    EXPECT_EQ(handle.get(), gump);
    EXPECT_EQ(GumpHandle(other).get(), other);

    GumpHandles::Unlink(id);  // closed: every handle answers null
    EXPECT_EQ(handle.get(), nullptr);
    EXPECT_FALSE(handle);
    EXPECT_EQ(GumpHandle(gump), handle) << "the closed gump's own handle compares equal";
    EXPECT_EQ(GumpHandle(other).get(), other);

    GumpHandles::Forget(gump);  // freed; a new gump at the same address is another
    EXPECT_EQ(GumpHandle(gump).id(), 0u);
    const uint32_t again = GumpHandles::Register(gump);
    EXPECT_NE(again, id);
    EXPECT_EQ(handle.get(), nullptr);
    EXPECT_EQ(GumpHandle(gump).get(), gump);

    for (const CGump* g : {gump, other}) {
        GumpHandles::Unlink(GumpHandle(g).id());
        GumpHandles::Forget(g);
    }
}

}  // namespace
