// What the model hands kt7-flash list: the devices an update would open, in
// its order and up to its limit, each with the package and commands it takes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/EngineHarness.h"
#include "wizard/AttachedDevices.h"

namespace {

// One listing: the simulate string given to EngineHarness, how many devices should be listed,
// whether more are said to be attached, and the listing's exit code.
struct ListingCase {
    const char* shows;
    const char* simulate;
    size_t listed;
    bool moreAttached;
    int exitCode;
};

TEST(ListDevices, ListsWhatAnUpdateOpensAndSaysWhenThereIsMore)
{
    // The limit is 31. With 32 devices attached, 31 are listed and moreAttached is set. With none
    // attached, the list is empty and the exit code is 2.
    const ListingCase cases[] = {
        {"none attached is a failure to a script", "devices=0", 0, false, 2},
        {"other USB devices are left out", "devices=2;others=3", 2, false, 0},
        {"as many as an update opens", "devices=31", 31, false, 0},
        {"one more than it opens is said, not listed", "devices=32", 31, true, 0},
    };
    for (const ListingCase& c : cases) {
        SCOPED_TRACE(c.shows);
        EngineHarness harness(c.simulate);
        const DeviceListing listing = ListDevices(harness.Backend());
        EXPECT_EQ(listing.devices.size(), c.listed);
        EXPECT_EQ(listing.moreAttached, c.moreAttached);
        EXPECT_EQ(listing.maxDevices, 31);
        EXPECT_EQ(listing.exitCode, c.exitCode);
        // Indexes follow listing order from 0, with no gaps.
        for (size_t i = 0; i < listing.devices.size(); ++i)
            EXPECT_EQ(listing.devices[i].index, static_cast<int>(i));
        // ListAttachedDevices must give the same count as the listing, including the 31 when 32
        // are attached.
        EXPECT_EQ(ListAttachedDevices(harness.Backend()).size(), c.listed) << "the devices an update acts on";
    }
}

TEST(ListDevices, NamesEachDevicesPackageAndCommandsByItsRelease)
{
    // Release 5512 takes the generic package with one command pair. Release 0100 takes a package
    // named after its release and a different pair.
    EngineHarness harness("devices=2;release=5512,0100");
    const DeviceListing listing = ListDevices(harness.Backend());
    ASSERT_EQ(listing.devices.size(), 2u);
    const ListedDevice& generic = listing.devices[0];
    EXPECT_EQ(generic.device.release, "5512");
    EXPECT_EQ(generic.package, "KT7_Down.dat");
    EXPECT_EQ(generic.firstCommand, "0xA1");
    EXPECT_EQ(generic.lastCommand, "0xA6");
    const ListedDevice& own = listing.devices[1];
    EXPECT_EQ(own.device.release, "0100");
    EXPECT_EQ(own.package, "KT7_Down0100.dat");
    EXPECT_EQ(own.firstCommand, "0xE1");
    EXPECT_EQ(own.lastCommand, "0xE6");
}

} // namespace
