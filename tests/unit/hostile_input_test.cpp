// Careless and hostile input from the host's side: a message sink that calls
// exports back, data-set files built to break the reader, constants and
// fractions that are not numbers, objects that are not fluids.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "host_services.h"
#include "test_support.h"

namespace {

constexpr double NA = -0.001;

// Runs body on a thread of its own and waits for it; a body that has not
// finished after a generous while is taken for a deadlock, which no test
// can recover from, so the program ends there.
void finishes(const char* what, std::function<void()> body)
{
    std::packaged_task<void()> task(std::move(body));
    std::future<void> done = task.get_future();
    std::thread worker(std::move(task));
    if (done.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        std::fprintf(stderr, "%s: still running after 30 s (deadlock)\n", what);
        std::_Exit(1);
    }
    worker.join();
    done.get();
}

// A sink that calls an export for every message it gets.
struct CallingSink {
    std::vector<std::string> messages;
    std::vector<double> valuesSeen;
    static void sink(const char* message, void* user)
    {
        auto* self = static_cast<CallingSink*>(user);
        self->messages.emplace_back(message);
        self->valuesSeen.push_back(lib_mw("Water"));
    }
};

class MessageSinks : public vireo_test::OnDataSet {
protected:
    MessageSinks() : OnDataSet("") {}
    void TearDown() override
    {
        vh_set_message_sink(nullptr, nullptr);
        OnDataSet::TearDown();
    }
};

}  // namespace

TEST_F(MessageSinks, SinkMayCallExportsWhenTheLibraryPrints)
{
    CallingSink sink;
    vh_set_message_sink(&CallingSink::sink, &sink);
    double root = 1;
    finishes("lib_math_solve_cubic with a sink that calls lib_mw",
             [&] { root = lib_math_solve_cubic(std::nan(""), 1, 1); });
    EXPECT_EQ(root, 0);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0], "Unknown solution to cubic equation. ERROR!");
    ASSERT_EQ(sink.valuesSeen.size(), 1u);
    EXPECT_NEAR(sink.valuesSeen[0], 18.015, 0.01);
}

TEST_F(MessageSinks, SinkMayCallExportsWhenTheHostPrintsDuringAnExport)
{
    // The malformed data set is parsed, and its one message printed, inside
    // the export that locates it.
    CallingSink sink;
    vh_set_message_sink(&CallingSink::sink, &sink);
    finishes("locating a malformed data set with a sink that calls lib_mw",
             [&] { vireo_test::use_data_set("malformed"); });
    double mw = 0;
    finishes("lib_mw on a malformed data set with a sink that calls lib_mw", [&] { mw = lib_mw("Water"); });
    EXPECT_EQ(mw, NA);
    ASSERT_FALSE(sink.messages.empty());
    EXPECT_EQ(sink.valuesSeen[0], NA);
}

TEST_F(MessageSinks, SinkWhoseExportsPrintAgainEnds)
{
    // Each message makes the sink call an export that prints once more: the
    // chain is cut after a few rounds (the rest goes to standard error).
    static int calls = 0;
    calls = 0;
    vh_set_message_sink(
        [](const char*, void*) {
            ++calls;
            lib_math_solve_cubic(std::nan(""), 0, 0);
        },
        nullptr);
    finishes("a sink that makes every export print again", [] { lib_math_solve_cubic(std::nan(""), 0, 0); });
    EXPECT_GE(calls, 1);
    EXPECT_LE(calls, 16);
}

TEST_F(MessageSinks, MessagesOfOneCallComeInOrderAndBeyondTheHoldAreCounted)
{
    std::vector<std::string> seen;
    vh_set_message_sink([](const char* m, void* user) { static_cast<std::vector<std::string>*>(user)->emplace_back(m); },
                        &seen);
    // Outside any export a message goes out at once.
    m_printf("first");
    ASSERT_EQ(seen.size(), 1u);
    vh_message_hold_state* hold = vh_messages_hold();
    for (int i = 0; i < 100; ++i) m_printf("held %d", i);
    EXPECT_EQ(seen.size(), 1u);
    vh_messages_release(hold);
    ASSERT_EQ(seen.size(), 1u + 64 + 1);
    EXPECT_EQ(seen[1], "held 0");
    EXPECT_EQ(seen[64], "held 63");
    EXPECT_EQ(seen[65], "36 more messages of the same call were not delivered");
}
