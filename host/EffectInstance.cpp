/*
 * Hosts one effect as a native instance. create picks the component whose native routine matches
 * the channel layout. initialise calls the effect's creation routine, gets its parameters
 * interface and builds the host objects. It then fills the context array of field pointers that
 * the process routine reads, and initialises the effect before resetting its private data. Each
 * block runs prepareBlock, which answers queued parameter requests, generates coefficients and
 * copies pending packets into data-in ports, and then processRoutine, which points the context at
 * the audio and calls the routine. Chunk save, restore and compare wrap ChunkData in a contiguous
 * AAX_SPlugInChunk block.
 */
#include "EffectInstance.h"

#include "AAX_Errors.h"
#include "AAX_UIDs.h"
#include "HostAutomationDelegate.h"
#include "HostComponentFactory.h"
#include "HostController.h"
#include "HostInstanceContext.h"
#include "HostString.h"
#include "HostTransport.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace
{
using CreateProc = IACFUnknown* (AAX_CALLBACK*) ();

AAX_EStemFormat stemFormatFor (int numChannels)
{
    // Any count other than 1 maps to stereo; create has already rejected everything except 1 and
    // 2.
    return numChannels == 1 ? AAX_eStemFormat_Mono : AAX_eStemFormat_Stereo;
}

// Returns the first component that has any process routine with a native entry whose input and
// output stem formats both equal the wanted one, or null when none does.
const ComponentRecord* componentFor (const EffectRecord& effect, int numChannels)
{
    const auto wanted = static_cast<int32_t> (stemFormatFor (numChannels));

    for (const auto& component : effect.components)
        for (const auto& proc : component.processProcs)
        {
            int32_t in = 0, out = 0;

            if (proc.native != nullptr && proc.properties.get (AAX_eProperty_InputStemFormat, in)
                && proc.properties.get (AAX_eProperty_OutputStemFormat, out) && in == wanted && out == wanted)
                return &component;
        }

    return nullptr;
}

std::vector<uint64_t> zeroedStorage (uint32_t bytes)
{
    // Storage is made of 8-byte words so the field data is 8-byte aligned, and at least one word
    // is given; e.g. 0 bytes gives 1 word and 12 bytes gives (12 + 7) / 8 = 2 words.
    return std::vector<uint64_t> ((std::max<uint32_t> (bytes, 1) + 7) / 8, 0);
}
}

std::unique_ptr<EffectInstance> EffectInstance::create (const EffectRecord& effect, HostComponentFactory& factory,
                                                        double sampleRate, int numChannels, std::string& error)
{
    if (numChannels != 1 && numChannels != 2)
    {
        error = "only mono and stereo are supported";
        return nullptr;
    }

    // Written as a negation so that NaN is rejected as well.
    if (! (sampleRate > 0.0))
    {
        error = "the sample rate must be above 0";
        return nullptr;
    }

    const auto* component = componentFor (effect, numChannels);

    if (component == nullptr)
    {
        error = std::string ("the effect has no ") + (numChannels == 1 ? "mono" : "stereo") + " component";
        return nullptr;
    }

    std::unique_ptr<EffectInstance> instance (new EffectInstance());
    // Rate and channels must be set before initialise, which reads both; if it fails, the
    // unique_ptr deletes the partly built instance and the destructor releases whatever exists.
    instance->rate = sampleRate;
    instance->channels = numChannels;

    if (! instance->initialise (effect, *component, factory, error))
        return nullptr;

    return instance;
}

bool EffectInstance::initialise (const EffectRecord& effect, const ComponentRecord& component,
                                 HostComponentFactory& factory, std::string& error)
{
    auto proc = effect.procPtrs.find (kAAX_ProcPtrID_Create_EffectParameters);

    if (proc == effect.procPtrs.end())
    {
        error = "the effect registered no creation routine";
        return false;
    }

    auto* created = reinterpret_cast<CreateProc> (proc->second)();

    if (created == nullptr)
    {
        error = "the effect's creation routine returned nothing";
        return false;
    }

    void* parameters = nullptr;

    if (created->QueryInterface (IID_IAAXEffectParametersV4, &parameters) != ACF_OK || parameters == nullptr)
    {
        // Nobody holds it yet: one reference and its release delete it.
        created->AddRef();
        created->Release();
        error = "the effect does not offer its parameters interface";
        return false;
    }

    effectParameters = static_cast<AAX_IACFEffectParameters_V4*> (parameters);

    const auto format = stemFormatFor (channels);
    // The controller hands incoming packets to this instance through receivePacket.
    controller = new HostController (effect.identifier, static_cast<AAX_CSampleRate> (rate), format, format,
                                     [this] (AAX_CFieldIndex field, const void* payload, uint32_t size)
                                     { return receivePacket (field, payload, size); });
    transport = new HostTransport();
    automation = new HostAutomationDelegate();
    // The instance holds one reference to each host object and releases it in the destructor.
    controller->AddRef();
    transport->AddRef();
    automation->AddRef();
    // Puts the transport at sample 0 before the effect first sees it during Initialize.
    transport->setSamplePosition (0, rate);

    hostContext = new HostInstanceContext (*controller, *transport, *automation, factory);
    hostContext->AddRef();
    // The context is linked to the effect before Initialize is called.
    hostContext->setEffect (effectParameters);

    // The context is built before Initialize because the private-data reset below writes through
    // its slots.
    if (! buildContext (component, error))
        return false;

    const auto result = effectParameters->Initialize (hostContext);
    // Set before the result is checked, so the destructor calls Uninitialize even when Initialize
    // failed.
    initialised = true;

    if (result != AAX_SUCCESS)
    {
        error = "the effect's Initialize failed with " + std::to_string (result);
        return false;
    }

    // Private data belongs to the effect: it fills every block before the first process call.
    for (const auto& field : component.fields)
        if (field.kind == FieldKind::privateData)
        {
            // Writes field.size bytes into storage that buildContext zeroed and rounded up to
            // whole words.
            const auto r = effectParameters->ResetFieldData (field.index, context[(size_t) field.index], field.size);

            if (r != AAX_SUCCESS)
            {
                error = "the effect could not reset its private data: " + std::to_string (r);
                return false;
            }
        }

    // Settles any parameter values the effect asked the host for while it was initialising.
    answerHostRequests();
    return true;
}

bool EffectInstance::buildContext (const ComponentRecord& component, std::string& error)
{
    AAX_CFieldIndex highest = -1;

    for (const auto& field : component.fields)
        highest = std::max (highest, field.index);

    if (highest < 0)
    {
        error = "the component declared no fields";
        return false;
    }

    // Slots are indexed by field index, so indices that no field declares stay null.
    context.assign ((size_t) highest + 1, nullptr);
    // dataInPorts keeps the address of the vector itself, so fieldStorage must not reallocate; at
    // most one entry is pushed per field, and this reserve covers that.
    fieldStorage.reserve (component.fields.size());

    inputPointers.assign ((size_t) channels, nullptr);
    outputPointers.assign ((size_t) channels, nullptr);
    inputBuffers.assign ((size_t) channels, {});

    for (const auto& field : component.fields)
    {
        void*& slot = context[(size_t) field.index];

        switch (field.kind)
        {
            // These slots point at arrays and members that processRoutine rewrites before each
            // call.
            case FieldKind::audioIn:      slot = inputPointers.data(); break;
            case FieldKind::audioOut:     slot = outputPointers.data(); break;
            case FieldKind::bufferLength: slot = &blockLength; break;
            case FieldKind::sideChainIn:  slot = &sideChainIndex; break;

            case FieldKind::meters:
                meterValues.assign (field.count, 0.0f);
                meterPointers.clear();

                // meterValues is filled first, so the pointers taken here point at its final
                // elements.
                for (auto& v : meterValues)
                    meterPointers.push_back (&v);

                slot = meterPointers.data();
                break;

            case FieldKind::dataInPort:
                fieldStorage.push_back (zeroedStorage (field.size));
                slot = fieldStorage.back().data();
                dataInPorts[field.index] = &fieldStorage.back();
                dataInPortSizes[field.index] = field.size;
                break;

            case FieldKind::privateData:
            case FieldKind::temporaryData:
                fieldStorage.push_back (zeroedStorage (field.size));
                slot = fieldStorage.back().data();
                break;

            case FieldKind::sampleRate:
            case FieldKind::clock:
            case FieldKind::auxOutputStem:
            case FieldKind::dmaInstance:
            case FieldKind::midiNode:
            case FieldKind::reserved:
                error = "the component declares a field this host does not provide (index "
                      + std::to_string (field.index) + ")";
                return false;
        }
    }

    // The first native routine in the component is the one used.
    for (const auto& proc : component.processProcs)
        if (proc.native != nullptr && processProc == nullptr)
            processProc = proc.native;

    if (processProc == nullptr)
    {
        error = "the component registered no native process routine";
        return false;
    }

    return true;
}

EffectInstance::~EffectInstance()
{
    // Unlinks the effect from the context before the effect is torn down.
    if (hostContext != nullptr)
        hostContext->setEffect (nullptr);

    if (effectParameters != nullptr)
    {
        if (initialised)
            effectParameters->Uninitialize();

        // The effect is uninitialised and released while the host objects it was given are still
        // alive; the context is then released before the objects it was built from.
        effectParameters->Release();
    }

    if (hostContext != nullptr)
        hostContext->Release();

    if (automation != nullptr)
        automation->Release();

    if (transport != nullptr)
        transport->Release();

    if (controller != nullptr)
        controller->Release();
}

IACFUnknown* EffectInstance::hostObject() const noexcept
{
    // Returns the pointer the instance holds, without adding a reference.
    return hostContext;
}

std::vector<std::string> EffectInstance::parameterIds() const
{
    std::vector<std::string> ids;
    int32_t count = 0;

    // Gives an empty list when counting fails; an index whose id lookup fails is skipped, so the
    // list can be shorter than the count.
    if (effectParameters->GetNumberOfParameters (&count) != AAX_SUCCESS)
        return ids;

    for (int32_t i = 0; i < count; ++i)
    {
        HostString id;

        if (effectParameters->GetParameterIDFromIndex (i, &id) == AAX_SUCCESS)
            ids.push_back (id.str());
    }

    return ids;
}

bool EffectInstance::hasParameter (const std::string& id) const
{
    int32_t index = -1;
    // The lookup must succeed and give a non-negative index.
    return effectParameters->GetParameterIndex (id.c_str(), &index) == AAX_SUCCESS && index >= 0;
}

AAX_Result EffectInstance::setParameter (const std::string& id, double normalisedValue)
{
    const auto result = effectParameters->SetParameterNormalizedValue (id.c_str(), normalisedValue);
    // Answers at once so that values the effect mirrors are settled before the caller reads them.
    answerHostRequests();
    return result;
}

double EffectInstance::parameterValue (const std::string& id) const
{
    double value = 0.0;
    // The getter's result is not checked; the value starts at 0.0.
    effectParameters->GetParameterNormalizedValue (id.c_str(), &value);
    return value;
}

AAX_Result EffectInstance::setOffline (bool offline)
{
    return effectParameters->NotificationReceived (offline ? AAX_eNotificationEvent_EnteringOfflineMode
                                                           : AAX_eNotificationEvent_ExitingOfflineMode,
                                                   nullptr, 0);
}

void EffectInstance::answerHostRequests()
{
    // Answering may raise new requests (the effect mirrors one value into another): loop
    // until the effect is quiet, but never forever.
    for (int round = 0; round < 16; ++round)
    {
        const auto requests = automation->takeRequests();

        if (requests.empty())
            return;

        for (const auto& request : requests)
            effectParameters->UpdateParameterNormalizedValue (request.first.c_str(), request.second,
                                                              AAX_eUpdateSource_Parameter);
    }
}

AAX_Result EffectInstance::receivePacket (AAX_CFieldIndex field, const void* payload, uint32_t size)
{
    // Packets can come through the controller while a block is being prepared, so the mutex guards
    // pendingPackets against deliverPackets.
    std::lock_guard<std::mutex> lock (packetMutex);

    if (dataInPorts.count (field) == 0)
        return AAX_ERROR_INVALID_FIELD_INDEX;

    const auto* bytes = static_cast<const char*> (payload);
    // A later packet for the same field replaces the pending one, so only the newest one reaches
    // the port.
    pendingPackets[field].assign (bytes, bytes + size);
    return AAX_SUCCESS;
}

void EffectInstance::deliverPackets()
{
    std::lock_guard<std::mutex> lock (packetMutex);

    for (auto& [field, packet] : pendingPackets)
    {
        auto* port = dataInPorts[field];
        const auto portSize = dataInPortSizes[field];
        // Clears the whole port and then copies at most its size; e.g. with a 16-byte port, a
        // 10-byte packet leaves bytes 10 to 15 zero, and a 20-byte packet is cut to its first 16
        // bytes.
        std::memset (port->data(), 0, portSize);
        std::memcpy (port->data(), packet.data(), std::min<size_t> (packet.size(), portSize));
    }

    pendingPackets.clear();
}

void EffectInstance::process (const float* const* input, float* const* output, int numSamples)
{
    // A block with no samples does nothing, not even answer requests or deliver packets.
    if (numSamples <= 0)
        return;

    prepareBlock();
    processRoutine (input, output, numSamples);
}

void EffectInstance::prepareBlock()
{
    answerHostRequests();
    // Coefficients are generated after the requests are answered and before the packets are
    // copied, so the routine sees parameter data for this block.
    effectParameters->GenerateCoefficients();
    deliverPackets();
}

void EffectInstance::processRoutine (const float* const* input, float* const* output, int numSamples)
{
    if (numSamples <= 0)
        return;

    // The input is copied into the host's own buffers (the routine's input pointers are not
    // const); the output is written straight into the caller's.
    for (int c = 0; c < channels; ++c)
    {
        auto& in = inputBuffers[(size_t) c];

        // Input buffers only ever grow, so blocks the same size or smaller reuse them.
        if (in.size() < (size_t) numSamples)
            in.resize ((size_t) numSamples);

        std::copy (input[c], input[c] + numSamples, in.begin());
        inputPointers[(size_t) c] = in.data();
        outputPointers[(size_t) c] = output[c];
    }

    // Set before the call because the context's buffer-length slot points at this member.
    blockLength = numSamples;
    controller->setSamplePosition (samplePosition);
    transport->setSamplePosition (samplePosition, rate);

    // The routine takes a range of context pointers; this passes a single instance.
    void* const instances[] = { context.data() };
    processProc (instances, instances + 1);

    // Moves forward only after the call, so the routine sees the position of the block's first
    // sample.
    samplePosition += numSamples;
}

std::vector<char> EffectInstance::makeChunkBlock (const ChunkData& chunk)
{
    // Header and data sit in one zeroed block with the data at the fData offset.
    std::vector<char> block (offsetof (AAX_SPlugInChunk, fData) + chunk.data.size(), 0);
    auto* header = reinterpret_cast<AAX_SPlugInChunk*> (block.data());
    header->fSize = static_cast<int32_t> (chunk.data.size());
    header->fVersion = chunk.version;
    header->fChunkID = chunk.id;
    // Copies at most one byte less than fName holds, so the zero fill leaves the name terminated.
    std::memcpy (header->fName, chunk.name.data(), std::min<size_t> (chunk.name.size(), sizeof (header->fName) - 1));
    std::copy (chunk.data.begin(), chunk.data.end(), block.begin() + (std::ptrdiff_t) offsetof (AAX_SPlugInChunk, fData));
    return block;
}

bool EffectInstance::saveChunks (std::vector<ChunkData>& chunks, std::string& error) const
{
    // On failure the list holds the chunks read up to that point.
    chunks.clear();
    int32_t count = 0;

    if (effectParameters->GetNumberOfChunks (&count) != AAX_SUCCESS || count < 0)
    {
        error = "the effect could not count its chunks";
        return false;
    }

    for (int32_t i = 0; i < count; ++i)
    {
        ChunkData chunk;
        uint32_t size = 0;

        if (effectParameters->GetChunkIDFromIndex (i, &chunk.id) != AAX_SUCCESS
            || effectParameters->GetChunkSize (chunk.id, &size) != AAX_SUCCESS)
        {
            error = "the effect could not size its chunk " + std::to_string (i);
            return false;
        }

        // Zero-filled data of the reported size gives the block room for GetChunk to write into.
        chunk.data.assign (size, 0);
        auto block = makeChunkBlock (chunk);

        if (effectParameters->GetChunk (chunk.id, reinterpret_cast<AAX_SPlugInChunk*> (block.data())) != AAX_SUCCESS)
        {
            error = "the effect could not write its chunk " + std::to_string (i);
            return false;
        }

        const auto* header = reinterpret_cast<const AAX_SPlugInChunk*> (block.data());

        // Rejects a negative size, or one above what the effect reported, before fSize is used to
        // copy the data.
        if (header->fSize < 0 || (uint32_t) header->fSize > size)
        {
            error = "the effect wrote more than the size it reported for chunk " + std::to_string (i);
            return false;
        }

        chunk.version = header->fVersion;
        // strnlen stops at fName's size, so a name with no terminator is taken in full.
        chunk.name.assign (reinterpret_cast<const char*> (header->fName),
                           strnlen (reinterpret_cast<const char*> (header->fName), sizeof (header->fName)));
        const auto* data = block.data() + offsetof (AAX_SPlugInChunk, fData);
        chunk.data.assign (data, data + header->fSize);
        chunks.push_back (std::move (chunk));
    }

    return true;
}

AAX_Result EffectInstance::restoreChunk (const ChunkData& chunk)
{
    auto block = makeChunkBlock (chunk);
    const auto result = effectParameters->SetChunk (chunk.id, reinterpret_cast<const AAX_SPlugInChunk*> (block.data()));
    // Values the effect changes while restoring are answered before the result is returned.
    answerHostRequests();
    return result;
}

AAX_Result EffectInstance::compareChunk (const ChunkData& chunk, bool& equal) const
{
    auto block = makeChunkBlock (chunk);
    AAX_CBoolean same = 0;
    const auto result = effectParameters->CompareActiveChunk (reinterpret_cast<const AAX_SPlugInChunk*> (block.data()), &same);
    // equal follows what CompareActiveChunk wrote even when the call does not return success, so
    // the caller must check the returned result.
    equal = same != 0;
    return result;
}

bool EffectInstance::isRegisteredWithHost (const std::string& id) const
{
    return automation->isRegistered (id);
}

int32_t EffectInstance::signalLatency() const
{
    int32_t samples = 0;
    // Reports what the controller holds; the result of the call is not checked, and the value
    // starts at 0.
    controller->GetSignalLatency (&samples);
    return samples;
}

AAX_Result EffectInstance::initialiseGui (AAX_IACFEffectGUI& gui)
{
    // The GUI gets the same host context as the effect's parameters.
    return gui.Initialize (hostContext);
}
