#include "support/other_users.h"

#include <grp.h>
#include <pwd.h>

namespace kvtest {

namespace {

// Below the overflow id 65534, so that every user namespace maps them.
constexpr id_t first_candidate = 64000;

}  // namespace

Colleagues find_unused_colleague_ids()
{
    Colleagues colleagues{};
    id_t group = first_candidate;
    while (getgrgid(group))
        group++;
    colleagues.group = group;
    id_t user = first_candidate;
    for (uid_t& id : colleagues.users) {
        while (getpwuid(user))
            user++;
        id = user++;
    }
    return colleagues;
}

}  // namespace kvtest
