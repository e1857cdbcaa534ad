// The link under the window, on the simulated demonstration board: what one
// device drives in EXTEST is what the device across the net samples, until
// it is released to BYPASS.
#include "PinsLink.h"

#include <gtest/gtest.h>

namespace {

using namespace zeqpins;

std::size_t PortIndex(const BsdlPart &part, const std::string &name)
{
    for (std::size_t i = 0; i < part.ports.size(); ++i)
        if (part.ports[i].name == name)
            return i;
    throw std::runtime_error("no port " + name);
}

// The order matters: the far pin is sampled before, during and after the drive, so the change can
// be put down to the drive alone.
TEST(PinsLink, ADriveIsSeenAcrossTheNetUntilReleased)
{
    PartsDatabase parts;
    std::vector<std::string> notes;
    AddBsdlFolder(ZEQ_DEMO_DIR, parts, notes);
    EXPECT_TRUE(notes.empty());
    PinsLink link({std::string("Demo"), std::nullopt, false}, parts);
    ASSERT_EQ(link.devices().size(), 2u);
    EXPECT_EQ(link.devices()[0].part, "ZQB36 (ZQB36.bsd)");
    EXPECT_EQ(link.devices()[1].part, "ZQ44 (ZQ44.bsd)");
    EXPECT_EQ(link.devices()[1].manufacturer, "unknown (bank 16, code 126)");

    // The far device's part is read separately because link.part() describes the chosen device,
    // which will be the other one. s1 refers into far.
    const BsdlPart far = ReadPart(link.devices()[0].bsdlFile, "");
    const BsdlPort &s1 = far.ports[PortIndex(far, "S(1)")]; // CTRL1, pulled up
    // Indexes count from 0 here, so 1 is the ZQ44.
    link.choose(1);
    ASSERT_EQ(link.part().entity, "ZQ44");
    EXPECT_EQ(zeqbscan::PortLevel(s1, link.sampleDevice(0, far)), true);

    // Points into the chosen part, so it is looked up after choose().
    const BsdlPort *pb1 = &link.part().ports[PortIndex(link.part(), "PB(1)")];
    // Low, because the net is pulled up: a 0 at the far end can't come from the pull-up.
    link.drive({{pb1, zeqbscan::PinLevel::Low}});
    EXPECT_TRUE(link.driving());
    EXPECT_EQ(zeqbscan::PortLevel(s1, link.sampleDevice(0, far)), false);
    EXPECT_EQ(zeqbscan::PortLevel(*pb1, link.sample()), false);

    link.release();
    EXPECT_FALSE(link.driving());
    EXPECT_EQ(zeqbscan::PortLevel(s1, link.sampleDevice(0, far)), true);

    // The chain has two devices, so index 5 is out of range.
    EXPECT_THROW(link.choose(5), LinkError);
    EXPECT_THROW(link.choose(0, ZEQ_DEMO_DIR "/ZQ44.bsd"), LinkError); // ZQB36's place
}

TEST(PinsLink, AnAdapterTheLibraryDoesNotListIsRefused)
{
    // Caught by hand so that the message can be compared as well as the type.
    try {
        PinsLink link({std::string("Nowhere"), std::nullopt, false}, {});
        FAIL() << "opened";
    } catch (const LinkError &error) {
        EXPECT_EQ(std::string(error.what()), "the library lists no such adapter");
    }
}

} // namespace
