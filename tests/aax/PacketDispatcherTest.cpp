/*
 * Tests AAX_CPacket, AAX_CPacketHandler and AAX_CPacketDispatcher against a FakeHost whose
 * controller records every posted packet field. Worker supplies the bound handler: it logs each
 * identifier it is called with, can fail with a chosen result, and can call Dispatch again from
 * inside the handler. Before each test the fixture initialises the dispatcher with the controller
 * and links the worker back to it; registerFill binds Worker::fill to an identifier and a field.
 * Tests call Dispatch and SetDirty, then compare the worker's calls with the fields the host
 * received.
 */
#include "EffectTestDoubles.h"

#include "AAX_VController.h"

#include <gtest/gtest.h>

using namespace effect_tests;

namespace
{
struct Worker
{
    // The id is recorded first, so the call shows up even when a nested dispatch or a failure
    // follows. On success the running call count becomes a four-byte payload; for example, the
    // second call writes 2.
    AAX_Result fill (AAX_CParamID id, AAX_CPacket& packet)
    {
        calls.emplace_back (id);

        // Re-enters the dispatcher while a handler is still running.
        if (nested)
            dispatcher->Dispatch();

        if (result != AAX_SUCCESS)
            return result;

        const int32_t value = static_cast<int32_t> (calls.size());
        std::memcpy (packet.SetPayloadSize (sizeof (value)), &value, sizeof (value));
        return AAX_SUCCESS;
    }

    AAX_Result fillWithoutID (AAX_CPacket& packet)
    {
        calls.emplace_back ("?");
        packet.SetPayloadSize (2);
        return AAX_SUCCESS;
    }

    AAX_CPacketDispatcher* dispatcher = nullptr;
    std::vector<std::string> calls;
    AAX_Result result = AAX_SUCCESS;
    bool nested = false;
};

class PacketDispatcher : public testing::Test
{
protected:
    void SetUp() override
    {
        // Initialize ties the dispatcher to the controller that posts to host, and postedFields
        // reads those posts back.
        dispatcher.Initialize (&controller, nullptr);
        worker.dispatcher = &dispatcher;
    }

    AAX_Result registerFill (const char* id, AAX_CFieldIndex field)
    {
        return dispatcher.RegisterPacket (id, field, AAX_CPacketHandler<Worker> (&worker, &Worker::fill));
    }

    // Flattens the host's posts into their field indices, in posting order.
    std::vector<AAX_CFieldIndex> postedFields() const
    {
        std::vector<AAX_CFieldIndex> fields;

        for (const auto& post : host.controller.posts)
            fields.push_back (post.field);

        return fields;
    }

    FakeHost host;
    AAX_VController controller { &host };
    AAX_CPacketDispatcher dispatcher;
    Worker worker;
};
} // namespace

TEST (Packet, StartsDirtyWithAnEmptyPayload)
{
    AAX_CPacket packet (3);
    EXPECT_EQ (3, packet.GetID());
    EXPECT_TRUE (packet.IsDirty());
    EXPECT_EQ (0u, packet.GetPayloadSize());

    // SetPayloadSize returns the same buffer GetPayload reports, so handlers write straight into
    // it.
    auto* payload = static_cast<unsigned char*> (packet.SetPayloadSize (6));
    EXPECT_EQ (6u, packet.GetPayloadSize());
    EXPECT_EQ (payload, packet.GetPayload());
}

TEST (PacketHandler, CallsTheBoundOperationOrRefuses)
{
    Worker worker;
    AAX_CPacket packet (1);

    AAX_CPacketHandler<Worker> withID (&worker, &Worker::fill);
    EXPECT_EQ (AAX_SUCCESS, withID.Call ("X", packet));
    std::unique_ptr<AAX_IPacketHandler> clone (withID.Clone());
    EXPECT_EQ (AAX_SUCCESS, clone->Call ("Y", packet));

    AAX_CPacketHandler<Worker> withoutID (&worker, &Worker::fillWithoutID);
    EXPECT_EQ (AAX_SUCCESS, withoutID.Call ("Z", packet));
    EXPECT_EQ ((std::vector<std::string> { "X", "Y", "?" }), worker.calls);
    EXPECT_EQ (2u, packet.GetPayloadSize());

    // With a null member pointer, Call returns AAX_ERROR_NULL_OBJECT and does not call through.
    AAX_CPacketHandler<Worker> empty (&worker, static_cast<AAX_CPacketHandler<Worker>::PacketProc> (nullptr));
    EXPECT_EQ (AAX_ERROR_NULL_OBJECT, empty.Call ("W", packet));
}

TEST_F (PacketDispatcher, ASharedPacketIsPreparedAndPostedOnce)
{
    // Both identifiers target field 5 and so share one packet. Dispatch fills it once, through
    // "A", and makes a single post.
    ASSERT_EQ (AAX_SUCCESS, registerFill ("B", 5));
    ASSERT_EQ (AAX_SUCCESS, registerFill ("A", 5));

    // New packets are dirty; pairs are visited in identifier order.
    EXPECT_EQ (AAX_SUCCESS, dispatcher.Dispatch());
    EXPECT_EQ ((std::vector<std::string> { "A" }), worker.calls);
    EXPECT_EQ ((std::vector<AAX_CFieldIndex> { 5 }), postedFields());

    // Nothing is posted this time because the packet is now clean.
    EXPECT_EQ (AAX_SUCCESS, dispatcher.Dispatch());
    EXPECT_EQ (1u, host.controller.posts.size());

    // Marking "B" dirty dirties the shared packet again, giving exactly one more handler call and
    // one more post.
    EXPECT_EQ (AAX_SUCCESS, dispatcher.SetDirty ("B"));
    EXPECT_EQ (AAX_SUCCESS, dispatcher.Dispatch());
    EXPECT_EQ (2u, host.controller.posts.size());
    EXPECT_EQ (2u, worker.calls.size());

    // An unknown identifier is accepted but dirties nothing.
    EXPECT_EQ (AAX_SUCCESS, dispatcher.SetDirty ("unknown"));
    EXPECT_EQ (AAX_SUCCESS, dispatcher.Dispatch());
    EXPECT_EQ (2u, host.controller.posts.size());
}

TEST_F (PacketDispatcher, OneIdentifierMayFeedSeveralFields)
{
    registerFill ("C", 6);
    registerFill ("C", 7);
    dispatcher.Dispatch();
    host.controller.posts.clear();

    dispatcher.SetDirty ("C");
    dispatcher.Dispatch();
    // One identifier registered on two fields fills and posts both, 6 then 7.
    EXPECT_EQ ((std::vector<AAX_CFieldIndex> { 6, 7 }), postedFields());
}

TEST_F (PacketDispatcher, RegisteringOnAnExistingFieldKeepsItsState)
{
    registerFill ("A", 5);
    dispatcher.Dispatch();

    registerFill ("D", 5); // the field's packet is clean and stays so
    registerFill ("E", 8); // a new packet is dirty
    dispatcher.Dispatch();
    EXPECT_EQ ((std::vector<AAX_CFieldIndex> { 5, 8 }), postedFields());
}

TEST_F (PacketDispatcher, NegativeFieldsAreRefused)
{
    // The negative field is refused at registration, so SetDirty("A") matches nothing and Dispatch
    // has no work.
    EXPECT_EQ (AAX_ERROR_INVALID_FIELD_INDEX, registerFill ("A", -1));
    dispatcher.SetDirty ("A");
    EXPECT_EQ (AAX_SUCCESS, dispatcher.Dispatch());
    EXPECT_TRUE (worker.calls.empty());
    EXPECT_TRUE (host.controller.posts.empty());
}

TEST_F (PacketDispatcher, AFailingHandlerPostsNothingAndCleansThePacket)
{
    registerFill ("A", 5);
    // The failing handler produces no post.
    worker.result = AAX_ERROR_NULL_OBJECT;
    EXPECT_EQ (AAX_SUCCESS, dispatcher.Dispatch());
    EXPECT_TRUE (host.controller.posts.empty());

    worker.result = AAX_SUCCESS;
    EXPECT_EQ (AAX_SUCCESS, dispatcher.Dispatch());
    EXPECT_TRUE (host.controller.posts.empty());
    // Only one call in total shows the failed packet was marked clean and not retried.
    EXPECT_EQ (1u, worker.calls.size());
}

TEST_F (PacketDispatcher, AHandlerMayDispatchAgainWithoutBlockingOrLooping)
{
    registerFill ("A", 5);
    registerFill ("B", 6);
    worker.nested = true;

    EXPECT_EQ (AAX_SUCCESS, dispatcher.Dispatch());
    // The nested pass sends B while A's handler runs; each packet goes out once.
    EXPECT_EQ ((std::vector<std::string> { "A", "B" }), worker.calls);
    // The nested Dispatch posts B's field 6 before the outer pass finishes and posts A's field 5.
    EXPECT_EQ ((std::vector<AAX_CFieldIndex> { 6, 5 }), postedFields());
}

TEST_F (PacketDispatcher, SingleValuePacketsNeedAnEffectThatKnowsTheParameter)
{
    AAX_CPacket packet (3);
    // The dispatcher was initialised with a null second argument. Here the call fails with
    // AAX_ERROR_NULL_OBJECT and the payload stays empty.
    EXPECT_EQ (AAX_ERROR_NULL_OBJECT, dispatcher.GenerateSingleValuePacket ("MasterBypassID", packet));
    EXPECT_EQ (0u, packet.GetPayloadSize());
}
