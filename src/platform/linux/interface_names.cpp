/*
 * Names an interface index with if_indextoname; index 0 or an unknown index yields its decimal
 * text.
 */
#include "platform/linux/interface_names.h"

#include <net/if.h>

namespace konnexa {

std::string InterfaceZoneName(std::uint32_t interfaceIndex) {
    char name[IF_NAMESIZE] = {};
    if (interfaceIndex != 0 && if_indextoname(interfaceIndex, name) != nullptr) {
        return name;
    }
    return std::to_string(interfaceIndex);
}

}  // namespace konnexa
