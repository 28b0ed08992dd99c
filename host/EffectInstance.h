#pragma once

#include "AAX_IACFEffectGUI.h"
#include "AAX_IACFEffectParameters.h"
#include "PluginDescription.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class HostAutomationDelegate;
class HostComponentFactory;
class HostController;
class HostInstanceContext;
class HostTransport;

// One chunk of effect state as the host stores it.
struct ChunkData
{
    AAX_CTypeID id = 0;
    int32_t version = 0;
    std::string name;
    std::vector<char> data;
};

// One instance of an effect, driven the way a host drives it: created through the registered
// routine, initialised with a controller, transport and automation delegate, its algorithm
// context built from the fields its component declared, blocks processed through the
// registered native routine, its state saved and restored as chunks.
class EffectInstance
{
public:
    // Creates and initialises the effect for the component whose stem formats carry the
    // given channel count. Null with a reason when that fails.
    static std::unique_ptr<EffectInstance> create (const EffectRecord& effect, HostComponentFactory& factory,
                                                   double sampleRate, int numChannels, std::string& error);
    ~EffectInstance();

    EffectInstance (const EffectInstance&) = delete;
    EffectInstance& operator= (const EffectInstance&) = delete;

    // The effect's own host-facing interface.
    AAX_IACFEffectParameters_V4& effect() noexcept { return *effectParameters; }

    // The host object the effect was initialised with.
    IACFUnknown* hostObject() const noexcept;

    std::vector<std::string> parameterIds() const;
    bool hasParameter (const std::string& id) const;

    // Sets a value through the effect and lets the host answer its requests.
    AAX_Result setParameter (const std::string& id, double normalisedValue);
    double parameterValue (const std::string& id) const;

    // Tells the effect it runs offline (a bounce) or in real time again, as a host does.
    AAX_Result setOffline (bool offline);

    // Answers the set-value requests the effect posted since the last call.
    void answerHostRequests();

    // One block: prepareBlock, then processRoutine. Channel count as the instance's.
    void process (const float* const* input, float* const* output, int numSamples);

    // The host's side of a block, which a host does away from the audio thread: answers the
    // effect's requests, has it generate coefficients and moves posted packets into the ports.
    void prepareBlock();

    // The audio side of a block: the input into the host's buffers, then the registered
    // process routine.
    void processRoutine (const float* const* input, float* const* output, int numSamples);

    // Every chunk the effect reports, in index order. False with a reason when one fails.
    bool saveChunks (std::vector<ChunkData>& chunks, std::string& error) const;
    AAX_Result restoreChunk (const ChunkData& chunk);
    AAX_Result compareChunk (const ChunkData& chunk, bool& equal) const;

    // Initialises a GUI object of this effect with the instance's host context, through which
    // it reaches the effect, the controller and the transport.
    AAX_Result initialiseGui (AAX_IACFEffectGUI& gui);

    // Whether the automation delegate knows the parameter (it registered itself with the host).
    bool isRegisteredWithHost (const std::string& id) const;

    // The latency in samples the effect last reported to its controller (0 until it reports).
    int32_t signalLatency() const;

private:
    EffectInstance() = default;

    bool initialise (const EffectRecord& effect, const ComponentRecord& component, HostComponentFactory& factory,
                     std::string& error);
    bool buildContext (const ComponentRecord& component, std::string& error);
    AAX_Result receivePacket (AAX_CFieldIndex field, const void* payload, uint32_t size);
    void deliverPackets();
    static std::vector<char> makeChunkBlock (const ChunkData& chunk);

    double rate = 44100.0;
    int channels = 0;
    int64_t samplePosition = 0;

    AAX_IACFEffectParameters_V4* effectParameters = nullptr;
    HostController* controller = nullptr;
    HostTransport* transport = nullptr;
    HostAutomationDelegate* automation = nullptr;
    HostInstanceContext* hostContext = nullptr;
    bool initialised = false;

    AAX_CProcessProc processProc = nullptr;

    // The algorithm context: one pointer per field, and the storage they point at.
    std::vector<void*> context;
    std::vector<std::vector<uint64_t>> fieldStorage;
    std::map<AAX_CFieldIndex, std::vector<uint64_t>*> dataInPorts;
    std::map<AAX_CFieldIndex, uint32_t> dataInPortSizes;
    std::vector<std::vector<float>> inputBuffers;
    std::vector<float*> inputPointers, outputPointers;
    std::vector<float*> meterPointers;
    std::vector<float> meterValues;
    int32_t blockLength = 0;
    int32_t sideChainIndex = 0;

    std::mutex packetMutex;
    std::map<AAX_CFieldIndex, std::vector<char>> pendingPackets;
};
