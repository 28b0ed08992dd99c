#pragma once

#include "AAX.h"
#include "AAX_CMutex.h"
#include "AAX_Errors.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class AAX_IController;
class AAX_IEffectParameters;

// A value on its way to one of the host's algorithm fields.
class AAX_CPacket
{
public:
    explicit AAX_CPacket (AAX_CFieldIndex inFieldIndex);

    AAX_CFieldIndex GetID() const { return mID; }
    bool IsDirty() const { return mDirty; }
    void SetDirty (bool iDirty) { mDirty = iDirty; }

    // Resizes the payload and returns where it starts.
    void* SetPayloadSize (uint32_t iBytes);
    uint32_t GetPayloadSize() const { return mPayloadSize; }
    const void* GetPayload() const { return mPayload.data(); }

private:
    AAX_CFieldIndex mID;
    bool mDirty = true;
    uint32_t mPayloadSize = 0;
    std::vector<unsigned char> mPayload;
};

// Fills a packet for the parameter whose identifier it gets.
class AAX_IPacketHandler
{
public:
    virtual ~AAX_IPacketHandler() = default;
    virtual AAX_IPacketHandler* Clone() const = 0;
    virtual AAX_Result Call (AAX_CParamID inParamID, AAX_CPacket& ioPacket) const = 0;
};

// A handler bound to a member operation of a worker object, taking either the packet
// alone or the identifier and the packet.
template <class TWorker>
class AAX_CPacketHandler : public AAX_IPacketHandler
{
public:
    using PacketProc = AAX_Result (TWorker::*) (AAX_CPacket&);
    using IdentifiedPacketProc = AAX_Result (TWorker::*) (AAX_CParamID, AAX_CPacket&);

    AAX_CPacketHandler (TWorker* iWorker, PacketProc iProc) : mWorker (iWorker), mPacketProc (iProc) {}
    AAX_CPacketHandler (TWorker* iWorker, IdentifiedPacketProc iProc) : mWorker (iWorker), mIdentifiedPacketProc (iProc) {}

    AAX_IPacketHandler* Clone() const override { return new AAX_CPacketHandler (*this); }

    AAX_Result Call (AAX_CParamID inParamID, AAX_CPacket& ioPacket) const override
    {
        if (mIdentifiedPacketProc != nullptr)
            return (mWorker->*mIdentifiedPacketProc) (inParamID, ioPacket);

        if (mPacketProc != nullptr)
            return (mWorker->*mPacketProc) (ioPacket);

        return AAX_ERROR_NULL_OBJECT;
    }

private:
    TWorker* mWorker;
    PacketProc mPacketProc = nullptr;
    IdentifiedPacketProc mIdentifiedPacketProc = nullptr;
};

// Sends the values of registered parameters to the host's algorithm fields: a value
// update marks the parameter's packets dirty, and Dispatch posts each dirty packet once.
class AAX_CPacketDispatcher
{
public:
    AAX_CPacketDispatcher();
    ~AAX_CPacketDispatcher();

    AAX_CPacketDispatcher (const AAX_CPacketDispatcher&) = delete;
    AAX_CPacketDispatcher& operator= (const AAX_CPacketDispatcher&) = delete;

    void Initialize (AAX_IController* iController, AAX_IEffectParameters* iEffect);

    // Sends the parameter to the field through a copy of the handler; by default the
    // handler is GenerateSingleValuePacket. A negative field index is refused.
    AAX_Result RegisterPacket (AAX_CParamID paramID, AAX_CFieldIndex portID, const AAX_IPacketHandler& iHandler);
    AAX_Result RegisterPacket (AAX_CParamID paramID, AAX_CFieldIndex portID);

    AAX_Result SetDirty (AAX_CParamID paramID);
    AAX_Result Dispatch();

    // The parameter's value as a 4-byte bool, float or int32, or an 8-byte double.
    AAX_Result GenerateSingleValuePacket (AAX_CParamID paramID, AAX_CPacket& ioPacket);

private:
    using HandlerEntry = std::pair<AAX_CPacket*, std::unique_ptr<AAX_IPacketHandler>>;

    std::map<AAX_CFieldIndex, std::unique_ptr<AAX_CPacket>> mPacketsHolder;
    std::multimap<std::string, HandlerEntry, std::less<>> mPacketsHandlers;
    AAX_IController* mController = nullptr;
    AAX_IEffectParameters* mEffectParameters = nullptr;
    std::unique_ptr<AAX_CMutex> mLockGuard;
};
