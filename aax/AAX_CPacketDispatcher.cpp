/*
 * Collects outgoing packets, one per field index, and the handlers that fill them, keyed by
 * parameter id. RegisterPacket creates or reuses the packet for a field and links a cloned handler
 * to it. SetDirty marks the packets registered under a parameter, and Dispatch runs the handler of
 * each dirty packet and posts its payload through the controller. Initialize must supply the
 * controller and the effect parameters before Dispatch can post or the default handler can read
 * values. Each public operation holds the dispatcher's mutex, which a thread already holding it
 * passes through.
 */
#include "AAX_CPacketDispatcher.h"

#include "AAX_IController.h"
#include "AAX_IEffectParameters.h"
#include "AAX_IParameter.h"

#include <cstring>

namespace
{
// Holds the dispatcher's mutex for one operation. A thread that holds it already
// passes through, so a handler may call back into the dispatcher.
class AAX_StLock_Guard
{
public:
    // mLocked is false when there is no mutex or when Lock refused because this thread already
    // holds it, so only the guard that actually locked will unlock.
    explicit AAX_StLock_Guard (AAX_CMutex* iMutex)
        : mMutex (iMutex), mLocked (iMutex != nullptr && iMutex->Lock()) {}

    ~AAX_StLock_Guard()
    {
        if (mLocked)
            mMutex->Unlock();
    }

    AAX_StLock_Guard (const AAX_StLock_Guard&) = delete;
    AAX_StLock_Guard& operator= (const AAX_StLock_Guard&) = delete;

private:
    AAX_CMutex* mMutex;
    bool mLocked;
};

// Resizes the payload to exactly sizeof(T) and copies the value's bytes in, for example 4 bytes
// for a float and 8 for a double.
template <typename T>
void writePayload (AAX_CPacket& packet, const T& value)
{
    std::memcpy (packet.SetPayloadSize (sizeof (T)), &value, sizeof (T));
}
} // namespace

// The payload buffer starts as 8 zero bytes until SetPayloadSize resizes it.
AAX_CPacket::AAX_CPacket (AAX_CFieldIndex inFieldIndex) : mID (inFieldIndex), mPayload (8, 0) {}

// Returns the buffer for the caller to fill; the pointer stays valid only until the next resize.
void* AAX_CPacket::SetPayloadSize (uint32_t iBytes)
{
    mPayloadSize = iBytes;
    mPayload.resize (iBytes);
    return mPayload.data();
}

// Create returns null when no mutex can be made; every guard then locks nothing.
AAX_CPacketDispatcher::AAX_CPacketDispatcher() : mLockGuard (AAX_CMutex::Create()) {}

AAX_CPacketDispatcher::~AAX_CPacketDispatcher()
{
    AAX_StLock_Guard guard (mLockGuard.get());
    // Handlers are cleared first because their entries hold raw pointers to packets owned by
    // mPacketsHolder.
    mPacketsHandlers.clear();
    mPacketsHolder.clear();
}

void AAX_CPacketDispatcher::Initialize (AAX_IController* iController, AAX_IEffectParameters* iEffect)
{
    mController = iController;
    mEffectParameters = iEffect;
}

AAX_Result AAX_CPacketDispatcher::RegisterPacket (AAX_CParamID paramID, AAX_CFieldIndex portID, const AAX_IPacketHandler& iHandler)
{
    AAX_StLock_Guard guard (mLockGuard.get());

    // A handler without a field would have no packet to fill.
    if (portID < 0)
        return AAX_ERROR_INVALID_FIELD_INDEX;

    // operator[] adds an empty slot for a new field, so parameters registered on the same field
    // share one packet.
    auto& packet = mPacketsHolder[portID];

    if (packet == nullptr)
        packet = std::make_unique<AAX_CPacket> (portID);

    // A null paramID is stored under an empty key. The handler is cloned, so the caller may pass a
    // temporary, as the overload below does.
    mPacketsHandlers.emplace (std::string (paramID != nullptr ? paramID : ""),
                              HandlerEntry (packet.get(), std::unique_ptr<AAX_IPacketHandler> (iHandler.Clone())));
    return AAX_SUCCESS;
}

AAX_Result AAX_CPacketDispatcher::RegisterPacket (AAX_CParamID paramID, AAX_CFieldIndex portID)
{
    // Uses GenerateSingleValuePacket as the handler, which writes the parameter's current value
    // into the packet.
    return RegisterPacket (paramID, portID,
                           AAX_CPacketHandler<AAX_CPacketDispatcher> (this, &AAX_CPacketDispatcher::GenerateSingleValuePacket));
}

AAX_Result AAX_CPacketDispatcher::SetDirty (AAX_CParamID paramID)
{
    AAX_StLock_Guard guard (mLockGuard.get());

    if (paramID == nullptr)
        return AAX_SUCCESS;

    // Marks every packet registered under this id; an id that was never registered matches nothing
    // and still returns success.
    const auto range = mPacketsHandlers.equal_range (paramID);

    for (auto entry = range.first; entry != range.second; ++entry)
        entry->second.first->SetDirty (true);

    return AAX_SUCCESS;
}

AAX_Result AAX_CPacketDispatcher::Dispatch()
{
    AAX_StLock_Guard guard (mLockGuard.get());
    AAX_Result result = AAX_SUCCESS;

    for (auto& entry : mPacketsHandlers)
    {
        AAX_CPacket& packet = *entry.second.first;

        if (! packet.IsDirty())
            continue;

        // Clean before the handler runs, so that a handler dispatching again from inside
        // does not come back to this packet.
        packet.SetDirty (false);

        // A handler that fails leaves its packet clean and unposted, so that value is not sent
        // again until SetDirty marks it.
        if (entry.second.second->Call (entry.first.c_str(), packet) == AAX_SUCCESS)
        {
            // Without a controller (after Uninitialize) there is nobody to post to.
            result = mController != nullptr
                       ? mController->PostPacket (packet.GetID(), packet.GetPayload(), packet.GetPayloadSize())
                       : AAX_ERROR_NULL_OBJECT;
        }
    }

    // Only the last post decides the result; an earlier failure is overwritten by a later success.
    return result;
}

// Writes the value in the first type the parameter gives, trying bool, float, int32 and double in
// that order. A bool goes out as a 4-byte int32 of 0 or 1.
AAX_Result AAX_CPacketDispatcher::GenerateSingleValuePacket (AAX_CParamID paramID, AAX_CPacket& ioPacket)
{
    AAX_IParameter* parameter = nullptr;

    if (mEffectParameters == nullptr || mEffectParameters->GetParameter (paramID, &parameter) != AAX_SUCCESS
        || parameter == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    bool boolValue = false;
    float floatValue = 0.0f;
    int32_t intValue = 0;
    double doubleValue = 0.0;

    if (parameter->GetValueAsBool (&boolValue))
        writePayload (ioPacket, static_cast<int32_t> (boolValue ? 1 : 0));
    else if (parameter->GetValueAsFloat (&floatValue))
        writePayload (ioPacket, floatValue);
    else if (parameter->GetValueAsInt32 (&intValue))
        writePayload (ioPacket, intValue);
    else if (parameter->GetValueAsDouble (&doubleValue))
        writePayload (ioPacket, doubleValue);
    else
        return AAX_ERROR_NULL_OBJECT;

    return AAX_SUCCESS;
}
