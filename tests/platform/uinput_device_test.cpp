// Making the virtual input device where it cannot be made: what the failure says. Making it for
// real needs the kernel's uinput, which the guest test of tests/vm/run has.
#include "platform/uinput_device.h"

#include <gtest/gtest.h>

namespace tavrin::platform {
namespace {

TEST(UinputDevice, AFailureSaysWhyTheDeviceCouldNotBeMade)
{
    struct Case {
        std::string path;
        UinputFailure::Reason reason;
    };
    const Case cases[] = {
        {::testing::TempDir() + "/no-such-folder/uinput", UinputFailure::Reason::Missing},
        {"/dev/null", UinputFailure::Reason::Refused},  // opens, but is no uinput node
    };
    for (const Case& test : cases) {
        UinputFailure failure;
        EXPECT_FALSE(UinputDevice::Create(failure, test.path)) << test.path;
        EXPECT_EQ(failure.reason, test.reason) << test.path;
        EXPECT_EQ(failure.path, test.path);
        EXPECT_FALSE(failure.detail.empty());
    }
    // The access check only opens the node, as a device made later would.
    EXPECT_FALSE(CheckUinputAccess("/dev/null"));
    const std::optional<UinputFailure> missing = CheckUinputAccess(cases[0].path);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->reason, UinputFailure::Reason::Missing);
}

}  // namespace
}  // namespace tavrin::platform
