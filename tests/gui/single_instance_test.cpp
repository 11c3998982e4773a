/*
 * Tests the single-instance code: how the socket path for an application id is built, and how a
 * pipe server that owns that name answers one-byte commands. In the name test, a plain id gives
 * folder/id.socket, with or without a trailing slash on the folder. An over-long id, or one such
 * as ../../etc/x, is replaced by the first 32 hex digits of its SHA-256, and no name comes back
 * when even that does not fit. The server test sends 'p' and 'q' through the client call, then
 * drains the default main context, to show that only 'p' runs the present callback and only from
 * the main loop.
 */
#include "foundation/guards.h"
#include "gui/single_instance.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SingleInstancePipeNameTest, NamedAfterTheApplicationUnlessTooLongOrNotAnId)
{
    const std::string folder = "/run/user/1000/kavelstrom";
    auto hashed = [&](const char* id) {
        // GLib returns the digest as 64 lowercase hex digits; the expected name keeps only the
        // first 32 of them.
        kv::GStr digest(g_compute_checksum_for_string(G_CHECKSUM_SHA256, id, -1));
        return folder + "/" + std::string(digest.get(), 32) + ".socket";
    };
    // 15 + 90 = 105 characters, too long to be used as the name itself.
    const std::string long_id = "org.kavelstrom." + std::string(90, 'A');
    EXPECT_EQ(kvtest::take(kv_single_instance_get_pipe_name(folder.c_str(), "org.kavelstrom.Organiser")),
              folder + "/org.kavelstrom.Organiser.socket");
    EXPECT_EQ(kvtest::take(kv_single_instance_get_pipe_name((folder + "/").c_str(), "org.kavelstrom.Editor")),
              folder + "/org.kavelstrom.Editor.socket");
    EXPECT_EQ(kvtest::take(kv_single_instance_get_pipe_name(folder.c_str(), long_id.c_str())), hashed(long_id.c_str()));
    EXPECT_EQ(kvtest::take(kv_single_instance_get_pipe_name(folder.c_str(), "../../etc/x")), hashed("../../etc/x"));
    // Different ids, different names, also when hashed.
    EXPECT_NE(hashed(long_id.c_str()), hashed((long_id + "B").c_str()));

    // No name at all when not even the hashed one fits a socket address.
    const std::string too_deep = "/" + std::string(100, 'd');
    // The 101-character folder, plus a slash, 32 hex digits and ".socket", exceeds the path room
    // of a Unix socket address, so even the hashed name is refused. A missing name is compared as
    // "<NULL>".
    EXPECT_EQ(kvtest::take(kv_single_instance_get_pipe_name(too_deep.c_str(), "org.kavelstrom.Organiser")), "<NULL>");
    EXPECT_EQ(kvtest::take(kv_single_instance_get_pipe_name(too_deep.c_str(), long_id.c_str())), "<NULL>");
}

// Stands in for the present callback. It counts its calls through the int behind `data`, and it
// returns G_SOURCE_REMOVE, so that if it is run as a main-loop source it runs once per scheduling.
gboolean count_present(gpointer data)
{
    ++*static_cast<int*>(data);
    return G_SOURCE_REMOVE;
}

TEST(SingleInstanceServerTest, OneServerPerNamePresentsOnTheMainLoopUntilStopped)
{
    // Taking the test name into the id keeps this server's socket apart from those of other tests
    // that share the folder.
    const std::string id = std::string("org.kavelstrom.SingleInstanceTest.") +
                           testing::UnitTest::GetInstance()->current_test_info()->name();
    int presented = 0;
    int other = 0;
    KvSingleInstanceServer* server = kv_single_instance_start_pipe_server(id.c_str(), count_present, &presented);
    ASSERT_TRUE(server);
    // The second start on the same name must fail while the first server still holds it. It gets
    // its own counter, so a wrong present would show up there.
    EXPECT_FALSE(kv_single_instance_start_pipe_server(id.c_str(), count_present, &other)) << "the name is taken";

    // The server schedules the present before it echoes.
    EXPECT_EQ(kv_single_instance_send_pipe_command(id.c_str(), 'p'), 1);
    // The send already returned 1 after the echo, yet the counter is still 0 because the present
    // waits as a pending main-loop source.
    EXPECT_EQ(presented, 0) << "present ran off the main loop";
    // Runs pending sources without blocking until none are left.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    EXPECT_EQ(presented, 1);
    EXPECT_EQ(kv_single_instance_send_pipe_command(id.c_str(), 'q'), 1);
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    EXPECT_EQ(presented, 1) << "only \"p\" presents";

    kv_single_instance_stop_pipe_server(server);
    // 0 means that no server answered on the name.
    EXPECT_EQ(kv_single_instance_send_pipe_command(id.c_str(), 'p'), 0);
    // The name is free for the next copy.
    server = kv_single_instance_start_pipe_server(id.c_str(), count_present, &other);
    EXPECT_TRUE(server);
    kv_single_instance_stop_pipe_server(server);
    // The restarted server was given `other` but was never sent a command, so that counter stays
    // at 0.
    EXPECT_EQ(other, 0);
}

}  // namespace
