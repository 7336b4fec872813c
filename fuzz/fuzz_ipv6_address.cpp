// IPv6 address texts as a sort key or a user reads them: any text parses without harm, and an
// address that parses is written in the one short form, which reads back as the same address
// and is written the same again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "platform/ipv6_address.h"

using namespace konnexa;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto address = ParseIPv6(text);
    if (!address) {
        return 0;
    }
    const std::string shortForm = FormatIPv6(*address);
    FuzzCheck(shortForm.size() <= 45, "the short form fits the longest address text");
    FuzzCheck(ParseIPv6(shortForm) == address, "the short form reads back as the address");
    FuzzCheck(FormatIPv6(*ParseIPv6(shortForm)) == shortForm, "the short form is stable");
    const std::string zoned = FormatIPv6(*address, 3, "");
    FuzzCheck(ParseIPv6(zoned) == address, "a zone leaves the address as it is");
    return 0;
}
