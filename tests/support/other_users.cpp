#include "support/other_users.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

ChildRun run_as_user_in(uid_t uid, gid_t gid, const std::string& folder, const std::function<std::string()>& work,
                        unsigned time_limit_seconds)
{
    return run_in_child(
        [&]() -> std::string {
            if (chdir(folder.c_str()) != 0)
                return std::string("cannot enter the folder: ") + strerror(errno);
            if (setgroups(1, &gid) != 0 || setgid(gid) != 0 || setuid(uid) != 0)
                return std::string("cannot become the user: ") + strerror(errno);
            return work();
        },
        time_limit_seconds);
}

}  // namespace kvtest
