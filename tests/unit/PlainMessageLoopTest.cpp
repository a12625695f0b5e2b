/*
 * Checks TPlainMessageLoop as the tests use it. Post queues a message for a window from any
 * thread. Run hands queued messages to their windows on the calling thread in arrival order and
 * returns once a handler calls Quit. Send runs a routine on the main thread while the calling
 * worker waits, and passes back any exception the routine throws. The fixture's two TLogWindow
 * objects share one Log, so the order across windows is visible, and each window quits the loop
 * when it receives a Stop message.
 */
#include "platform/PlainMessageLoop.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace zz;

namespace {

constexpr std::uint32_t Note = 1;
constexpr std::uint32_t Stop = 2;

// What the main thread handed over, in order: a window's message or a routine's mark.
struct TStep {
    std::string Where;
    std::intptr_t Value;
    std::thread::id Thread;
    // Equality leaves out Thread, so expected steps can use a default id; the thread is checked on
    // its own where it matters.
    bool operator==(const TStep& Other) const {
        return Where == Other.Where && Value == Other.Value;
    }
};

class TLogWindow final : public IMessageWindow {
public:
    TLogWindow(std::string Name, TPlainMessageLoop& Loop, std::vector<TStep>& Log)
        : Name(std::move(Name)), Loop(Loop), Log(Log) {}

    // Logs before quitting, so the Stop message itself appears in the log; message 4 in the first
    // test shows Run returns after this handler without delivering more.
    void WindowProc(const TWindowMessage& Message) override {
        Log.push_back({Name, Message.WParam, std::this_thread::get_id()});
        if (Message.Msg == Stop)
            Loop.Quit();
    }

private:
    std::string Name;
    TPlainMessageLoop& Loop;
    std::vector<TStep>& Log;
};

class PlainMessageLoopTest : public testing::Test {
protected:
    TPlainMessageLoop Loop;
    std::vector<TStep> Log;
    TLogWindow A{"A", Loop, Log};
    TLogWindow B{"B", Loop, Log};
};

} // namespace

TEST_F(PlainMessageLoopTest, HandsOverInOrderOfArrivalUntilAHandlerQuits) {
    Loop.Post(A, {Note, 1, 0});
    Loop.Post(B, {Note, 2, 0});
    Loop.Post(A, {Stop, 3, 0});
    // Posted after the Stop, so it is still queued when Run returns after step 3.
    Loop.Post(B, {Note, 4, 0});
    Loop.Run();
    EXPECT_EQ(Log, (std::vector<TStep>{{"A", 1, {}}, {"B", 2, {}}, {"A", 3, {}}}));

    // What came after the quit waits for the next run.
    Loop.Post(B, {Stop, 5, 0});
    // The second Run starts with message 4, left over from the first run, and ends on message 5.
    Loop.Run();
    EXPECT_EQ(Log.size(), 5u);
    EXPECT_EQ(Log[3], (TStep{"B", 4, {}}));
    EXPECT_EQ(Log[4], (TStep{"B", 5, {}}));
}

TEST_F(PlainMessageLoopTest, WaitsForWorkersAndRunsTheirMessagesOnTheMainThread) {
    constexpr int PerWorker = 200;
    std::vector<std::thread> Workers;
    // One worker per window, each posting Note messages numbered 0 to 199 with no pause, so posts
    // from the two threads interleave in the queue.
    for (TLogWindow* Window : {&A, &B})
        Workers.emplace_back([&, Window] {
            for (int i = 0; i < PerWorker; ++i)
                Loop.Post(*Window, {Note, i, 0});
        });
    // Joins both workers before posting Stop, so Stop is last in the queue and Run has to wait on
    // an empty queue rather than return while the workers are still posting.
    std::thread Stopper([&] {
        for (std::thread& Worker : Workers)
            Worker.join();
        Loop.Post(A, {Stop, PerWorker, 0});
    });
    Loop.Run();
    Stopper.join();

    // 200 messages per window plus the final Stop gives 401 entries.
    ASSERT_EQ(Log.size(), 2u * PerWorker + 1);
    EXPECT_EQ(Log.back(), (TStep{"A", PerWorker, {}}));
    // Each worker's messages keep their order.
    std::intptr_t Next[2] = {0, 0};
    // Stops one short of the end to leave out the Stop, which carries 200 and is checked above.
    for (std::size_t i = 0; i + 1 < Log.size(); ++i) {
        const TStep& Step = Log[i];
        EXPECT_EQ(Step.Thread, std::this_thread::get_id());
        // Next[0] counts A's values and Next[1] counts B's, so each entry must carry the next
        // number for its own window; for example, A's third entry must be 2, whatever B steps lie
        // between.
        EXPECT_EQ(Step.Value, Next[Step.Where == "B"]++);
    }
}

// A worker posts, hands over a routine and posts again; the routine runs on the main thread
// between the two messages, and the worker goes on only once it has.
TEST_F(PlainMessageLoopTest, SendRunsTheRoutineOnTheMainThreadInItsTurnWhileTheWorkerWaits) {
    std::thread::id RanOn;
    bool Ran = false;
    bool SeenByWorker = false;
    std::thread Worker([&] {
        Loop.Post(A, {Note, 1, 0});
        Loop.Send([&] {
            Log.push_back({"routine", 0, std::this_thread::get_id()});
            RanOn = std::this_thread::get_id();
            Ran = true;
        });
        // Read right after Send returns; it is true only if Send waited until the routine had
        // finished.
        SeenByWorker = Ran;
        Loop.Post(B, {Stop, 2, 0});
    });
    Loop.Run();
    Worker.join();

    EXPECT_EQ(Log, (std::vector<TStep>{{"A", 1, {}}, {"routine", 0, {}}, {"B", 2, {}}}));
    EXPECT_EQ(RanOn, std::this_thread::get_id());
    EXPECT_TRUE(SeenByWorker);
}

TEST_F(PlainMessageLoopTest, SendRaisesTheRoutinesFailureOnTheWorker) {
    const struct {
        const char* Name;
        void (*Routine)();
        std::string Expected;
    } Cases[] = {
        {"standard error", [] { throw std::runtime_error("load failed"); }, "load failed"},
        {"any other value", [] { throw 7; }, "7"},
        {"no failure", [] {}, ""},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        std::string Caught;
        std::thread Worker([&] {
            try {
                // Routine is a plain function pointer, converted from the captureless lambdas in
                // Cases; in the "no failure" case nothing is caught and Caught stays empty.
                Loop.Send(Case.Routine);
            } catch (const std::runtime_error& Error) {
                Caught = Error.what();
            } catch (int Value) {
                Caught = std::to_string(Value);
            }
            // Posted only after Send has returned or thrown, so Run ends once the routine has run
            // and its failure, if any, has reached the worker.
            Loop.Post(A, {Stop, 0, 0});
        });
        Loop.Run();
        Worker.join();
        EXPECT_EQ(Caught, Case.Expected);
    }
}

// Called on the main thread, Send runs the routine at once, ahead of what is queued, and raises
// its failure there.
TEST_F(PlainMessageLoopTest, SendOnTheMainThreadRunsAtOnce) {
    // Queued but not delivered; neither Send below may dispatch it.
    Loop.Post(A, {Stop, 1, 0});
    bool Ran = false;
    Loop.Send([&] { Ran = true; });
    EXPECT_TRUE(Ran);
    // Neither Send delivered the queued Stop.
    EXPECT_TRUE(Log.empty());
    EXPECT_THROW(Loop.Send([] { throw std::runtime_error("load failed"); }), std::runtime_error);

    // The Stop queued at the start is still the first thing Run delivers.
    Loop.Run();
    EXPECT_EQ(Log, (std::vector<TStep>{{"A", 1, {}}}));
}
