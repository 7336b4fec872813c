#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "platform/ipv6_address.h"

namespace konnexa::testing {

// An IPv6 address written as text; a typo fails the test that wrote it.
inline Ipv6Bytes V6(std::string_view text) {
    const std::optional<Ipv6Bytes> address = ParseIPv6(text);
    EXPECT_TRUE(address) << text;
    return address.value_or(Ipv6Bytes{});
}

}  // namespace konnexa::testing
