#pragma once

#include "support/test_support.h"

#include <sys/types.h>

namespace kvtest {

// Two users without privileges who share a group, as colleagues who share
// a folder do: ids that neither the user nor the group database holds.
struct Colleagues {
    gid_t group;
    uid_t users[2];
};
// Such ids, for a test run as root.
Colleagues find_unused_colleague_ids();

}  // namespace kvtest
