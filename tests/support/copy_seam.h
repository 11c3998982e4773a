#pragma once

// A recorder over the copy test seam (foundation/stream.h): runs an action
// once, in the middle of the next copy between streams, as another program
// writing files while a slow copy runs would.
//
//     kvtest::DuringNextCopy save([&] { kvtest::write_file(path, "newer"); });
//     ... code under test that copies ...
//     EXPECT_TRUE(save.ran());

#include "foundation/stream.h"

#include <functional>
#include <utility>

namespace kvtest {

class DuringNextCopy {
public:
    explicit DuringNextCopy(std::function<void()> action) : action_(std::move(action))
    {
        kv_stream_set_copy_test_hook(hook, this);
    }
    ~DuringNextCopy() { kv_stream_set_copy_test_hook(nullptr, nullptr); }
    DuringNextCopy(const DuringNextCopy&) = delete;
    DuringNextCopy& operator=(const DuringNextCopy&) = delete;

    bool ran() const { return ran_; }

private:
    static void hook(gpointer data)
    {
        auto* self = static_cast<DuringNextCopy*>(data);
        if (self->ran_)
            return;
        self->ran_ = true;
        self->action_();
    }

    std::function<void()> action_;
    bool ran_ = false;
};

}  // namespace kvtest
