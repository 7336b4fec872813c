/*
 * Checks the Linux host system against the running kernel. The host name must equal uname's node
 * name. The socket layer starts unless the object is built with false, and it may still be stopped
 * after a failed start. Each privilege request is granted, whether named or empty and whether on
 * or off.
 */
#include "platform/linux/linux_host_system.h"

#include <sys/utsname.h>

#include <gtest/gtest.h>

namespace konnexa {
namespace {

TEST(LinuxHostSystem, GivesTheKernelsHostName) {
    utsname names{};
    ASSERT_EQ(uname(&names), 0);
    LinuxHostSystem host;
    EXPECT_FALSE(host.HostName().empty());
    EXPECT_EQ(host.HostName(), names.nodename);
}

TEST(LinuxHostSystem, StartsTheSocketLayerUnlessToldToFail) {
    LinuxHostSystem host;
    EXPECT_TRUE(host.StartSocketLayer());
    host.StopSocketLayer();

    LinuxHostSystem failing(false);
    EXPECT_FALSE(failing.StartSocketLayer());
    failing.StopSocketLayer();  // stopping after a failed start is allowed
}

TEST(LinuxHostSystem, HasNoPrivilegesToRefuse) {
    LinuxHostSystem host;
    EXPECT_TRUE(host.EnablePrivilege("SeDebugPrivilege", true));
    EXPECT_TRUE(host.EnablePrivilege("SeDebugPrivilege", false));
    EXPECT_TRUE(host.EnablePrivilege("", true));
}

}  // namespace
}  // namespace konnexa
