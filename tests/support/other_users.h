#pragma once

#include "support/test_support.h"

#include <functional>
#include <string>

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

// run_in_child as user `uid` whose only group is `gid`, in `folder`, which
// the child enters before it changes user (the folders above may be closed
// to that user). Needs root.
ChildRun run_as_user_in(uid_t uid, gid_t gid, const std::string& folder, const std::function<std::string()>& work,
                        unsigned time_limit_seconds = 0);

}  // namespace kvtest
