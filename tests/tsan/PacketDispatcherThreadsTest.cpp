#include "../aax/EffectTestDoubles.h"

#include "AAX_VController.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// Fills packets with a constant and, on request, dispatches again from inside the
// handler, as a handler running under the dispatcher's lock may.
struct Worker
{
    AAX_Result fill (AAX_CParamID, AAX_CPacket& packet)
    {
        const int32_t value = 7;
        std::memcpy (packet.SetPayloadSize (sizeof (value)), &value, sizeof (value));

        if (nested)
            dispatcher->Dispatch();

        return AAX_SUCCESS;
    }

    AAX_CPacketDispatcher* dispatcher = nullptr;
    bool nested = false;
};
} // namespace

// Value updates mark packets dirty on one thread while another dispatches them: every
// dirty mark is seen by a later dispatch or was already sent, and nothing races.
TEST (PacketDispatcherThreads, SetDirtyAndDispatchOnTwoThreads)
{
    effect_tests::FakeHost host;
    AAX_VController controller (&host);
    AAX_CPacketDispatcher dispatcher;
    Worker worker { &dispatcher, true };
    dispatcher.Initialize (&controller, nullptr);
    ASSERT_EQ (AAX_SUCCESS, dispatcher.RegisterPacket ("A", 1, AAX_CPacketHandler<Worker> (&worker, &Worker::fill)));
    ASSERT_EQ (AAX_SUCCESS, dispatcher.RegisterPacket ("B", 2, AAX_CPacketHandler<Worker> (&worker, &Worker::fill)));

    std::atomic<bool> done { false };
    std::thread updater ([&] {
        for (int i = 0; i < 5000; ++i)
            dispatcher.SetDirty (i % 2 == 0 ? "A" : "B");

        done = true;
    });

    while (! done)
        dispatcher.Dispatch();

    updater.join();
    dispatcher.Dispatch();

    // Nothing is dirty any more: one more pass posts nothing.
    const auto posted = host.controller.posts.size();
    dispatcher.Dispatch();
    EXPECT_EQ (posted, host.controller.posts.size());
    EXPECT_GE (posted, 2u);
    EXPECT_LE (posted, 5002u);
}
