#include "Lv2Plugin.h"

#include "DocumentScreening.h"
#include "Lv2Uris.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
constexpr float notApplied = std::numeric_limits<float>::quiet_NaN();

const void* findFeature (const LV2_Feature* const* features, const char* uri)
{
    for (auto* const* f = features; f != nullptr && *f != nullptr; ++f)
        if (std::strcmp ((*f)->URI, uri) == 0)
            return (*f)->data;

    return nullptr;
}

// The block length the host announces as its longest, if it does, within our bounds.
int announcedMaxBlock (const LV2_Feature* const* features, const LV2_URID_Map* map)
{
    const auto* options = static_cast<const LV2_Options_Option*> (findFeature (features, LV2_OPTIONS__options));

    if (options == nullptr || map == nullptr)
        return Lv2Plugin::defaultMaxBlock;

    const auto maxKey = map->map (map->handle, LV2_BUF_SIZE__maxBlockLength);
    const auto intType = map->map (map->handle, LV2_ATOM__Int);

    for (auto* o = options; o->key != 0 || o->value != nullptr; ++o)
        if (o->key == maxKey && o->type == intType && o->size == sizeof (int32_t) && o->value != nullptr)
        {
            const auto announced = *static_cast<const int32_t*> (o->value);
            return announced > 0 ? std::min (announced, Lv2Plugin::largestMaxBlock) : Lv2Plugin::defaultMaxBlock;
        }

    return Lv2Plugin::defaultMaxBlock;
}

bool isToggle (int parameter) { return parameter == 0; }
// The choices, as their number of steps: the channel (Clean, Drive) and the oversampling.
int choiceSteps (int parameter) { return parameter == 2 ? 1 : parameter == 9 ? 3 : 0; }
} // namespace

std::unique_ptr<Lv2Plugin> Lv2Plugin::create (bool mono, double sampleRate, const LV2_Feature* const* features)
{
    const auto* map = static_cast<const LV2_URID_Map*> (findFeature (features, LV2_URID__map));

    if (map != nullptr && map->map == nullptr)
        map = nullptr;

    const auto rate = MQXPreamp::usableSampleRate (sampleRate, 48000.0);
    return std::unique_ptr<Lv2Plugin> (new Lv2Plugin (mono, rate, announcedMaxBlock (features, map), map));
}

Lv2Plugin::Lv2Plugin (bool isMono, double sampleRate, int block, const LV2_URID_Map* map)
    : mono (isMono), numChannels (isMono ? 1 : 2), rate (sampleRate), maxBlock (block)
{
    if (mono)
        processor.setBusesLayout ({ { juce::AudioChannelSet::mono() }, { juce::AudioChannelSet::mono() } });

    for (auto& value : applied)
        value = notApplied;

    for (int c = 0; c < numChannels; ++c)
        scratch[c].assign ((size_t) maxBlock, 0.0f);

    if (map != nullptr)
    {
        stateKey = map->map (map->handle, Lv2Uris::stateKey);
        chunkType = map->map (map->handle, LV2_ATOM__Chunk);
    }
}

float Lv2Plugin::toNormalised (int parameter, float portValue)
{
    if (isToggle (parameter))
        return portValue >= 0.5f ? 1.0f : 0.0f;

    if (const auto steps = choiceSteps (parameter); steps > 0)
        return (float) std::clamp ((int) std::lround (portValue), 0, steps) / (float) steps;

    return std::clamp (portValue, 0.0f, 1.0f);
}

float Lv2Plugin::toPortValue (int parameter, float normalised)
{
    if (const auto steps = choiceSteps (parameter); steps > 0)
        return (float) std::lround (normalised * (float) steps);

    return isToggle (parameter) ? (normalised >= 0.5f ? 1.0f : 0.0f) : normalised;
}

void Lv2Plugin::connectPort (uint32_t port, void* data)
{
    const auto index = (int) port;

    if (index < Lv2Ports::numParameters)
        controls[index] = static_cast<const float*> (data);
    else if (index == Lv2Ports::enabled)
        enabledPort = static_cast<const float*> (data);
    else if (mono)
    {
        if (index == Lv2Ports::monoIn)
            inputs[0] = static_cast<const float*> (data);
        else if (index == Lv2Ports::monoOut)
            outputs[0] = static_cast<float*> (data);
        else if (index == Lv2Ports::monoFreeWheeling)
            freeWheelingPort = static_cast<const float*> (data);
    }
    else if (index == Lv2Ports::stereoInLeft || index == Lv2Ports::stereoInRight)
        inputs[index - Lv2Ports::stereoInLeft] = static_cast<const float*> (data);
    else if (index == Lv2Ports::stereoOutLeft || index == Lv2Ports::stereoOutRight)
        outputs[index - Lv2Ports::stereoOutLeft] = static_cast<float*> (data);
    else if (index == Lv2Ports::stereoFreeWheeling)
        freeWheelingPort = static_cast<const float*> (data);
}

// Each control whose value moved since it was last applied goes to its parameter and, through
// the processor's listener, to the amp model: in run() a change recorded for the block start;
// at activation the preparation that follows pushes every value at once. Allocates nothing,
// locks nothing: the parameter stores the value and the listener is called directly, as the
// processor is the only listener an instance has.
void Lv2Plugin::applyControls()
{
    const auto& parameters = processor.getParameters();

    for (int i = 0; i < Lv2Ports::numParameters; ++i)
    {
        if (controls[i] == nullptr || std::isnan (*controls[i]))
            continue;

        const auto value = toNormalised (i, *controls[i]);

        if (value == applied[i])
            continue;

        applied[i] = value;
        parameters[i]->setValue (value);
        processor.parameterValueChanged (i, value);
    }
}

// After a state restore the controls count as applied with what the processor now holds: a
// host that writes back the values it saved changes nothing.
void Lv2Plugin::rememberProcessorValues()
{
    const auto& parameters = processor.getParameters();

    for (int i = 0; i < Lv2Ports::numParameters; ++i)
        applied[i] = toNormalised (i, toPortValue (i, parameters[i]->getValue()));
}

void Lv2Plugin::activate()
{
    freeWheeling = freeWheelingPort != nullptr && *freeWheelingPort >= 0.5f;
    processor.setNonRealtime (freeWheeling);
    processor.setRateAndBufferSizeDetails (rate, maxBlock);
    applyControls();
    processor.prepareToPlay (rate, maxBlock);
    active = true;
}

void Lv2Plugin::deactivate()
{
    active = false;
    processor.releaseResources();
}

void Lv2Plugin::run (uint32_t numFrames)
{
    for (int c = 0; c < numChannels; ++c)
        if (inputs[c] == nullptr || outputs[c] == nullptr)
            return;

    // The bypass the host designates passes the input through.
    if (! active || (enabledPort != nullptr && *enabledPort < 0.5f))
    {
        for (int c = 0; c < numChannels; ++c)
            if (outputs[c] != inputs[c])
                std::memmove (outputs[c], inputs[c], numFrames * sizeof (float));

        return;
    }

    const bool fw = freeWheelingPort != nullptr && *freeWheelingPort >= 0.5f;

    if (fw != freeWheeling)
    {
        freeWheeling = fw;
        processor.setNonRealtime (fw);
    }

    applyControls();
    const bool catchUp = ! freeWheeling && isAheadOfRealTime (numFrames);

    if (catchUp)
        processor.setNonRealtime (true);

    for (uint32_t offset = 0; offset < numFrames;)
    {
        const auto n = (int) std::min<uint32_t> (numFrames - offset, (uint32_t) maxBlock);
        process ((int) offset, n);
        offset += (uint32_t) n;
    }

    if (catchUp)
        processor.setNonRealtime (false);
}

// A host that runs faster than real time without free-wheeling (a batch processor) would play
// silence or the old sound to the end of its file while the amp model's worker, which looks for
// work every few milliseconds, is still to come round. Once such a host has run far more audio
// than time has passed since the work fell due, the block start does the work itself, as it
// does free-wheeling: that host has no deadline to miss. A real-time host plays audio at the
// pace time passes, so its blocks never do heavy work. Reading the clock is no system call.
bool Lv2Plugin::isAheadOfRealTime (uint32_t numFrames)
{
    if (! processor.preamp.hasPendingWork())
    {
        framesWithWorkPending = 0;
        return false;
    }

    const auto now = std::chrono::steady_clock::now();

    if (framesWithWorkPending == 0)
        workPendingSince = now;

    // The audio run before this block: a single long block of a real-time host counts no more
    // than the time it took.
    const auto audioSeconds = (double) framesWithWorkPending / rate;
    const auto wallSeconds = std::chrono::duration<double> (now - workPendingSince).count();
    framesWithWorkPending += numFrames;
    return audioSeconds >= minimumCatchUpAudio && audioSeconds > catchUpPace * wallSeconds;
}

void Lv2Plugin::process (int offset, int numFrames)
{
    float* channels[2] {};

    for (int c = 0; c < numChannels; ++c)
    {
        std::memcpy (scratch[c].data(), inputs[c] + offset, (size_t) numFrames * sizeof (float));
        channels[c] = scratch[c].data();
    }

    // Refers to the scratch buffers: the channel pointers fit the buffer's own room.
    buffer.setDataToReferTo (channels, numChannels, numFrames);
    processor.processBlock (buffer, noMidi);

    for (int c = 0; c < numChannels; ++c)
        std::memcpy (outputs[c] + offset, scratch[c].data(), (size_t) numFrames * sizeof (float));
}

LV2_State_Status Lv2Plugin::save (LV2_State_Store_Function store, LV2_State_Handle handle)
{
    if (stateKey == 0)
        return LV2_STATE_ERR_NO_FEATURE;

    juce::MemoryBlock data;
    processor.getStateInformation (data);
    return store (handle, stateKey, data.getData(), data.getSize(), chunkType,
                  LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

// What a state holds is the host's file: anything. Only a chunk of a size a document can have
// goes on, to the processor's screened reading.
LV2_State_Status Lv2Plugin::restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle)
{
    if (stateKey == 0)
        return LV2_STATE_ERR_NO_FEATURE;

    size_t size = 0;
    uint32_t type = 0, flags = 0;
    const void* data = retrieve (handle, stateKey, &size, &type, &flags);

    if (data == nullptr)
        return LV2_STATE_SUCCESS;

    if (type != chunkType)
        return LV2_STATE_ERR_BAD_TYPE;

    // The binary chunk adds a small header to the document.
    if (size > DocumentScreening::maxDocumentBytes + 64)
        return LV2_STATE_ERR_UNKNOWN;

    processor.setStateInformation (data, (int) size);
    rememberProcessorValues();
    return LV2_STATE_SUCCESS;
}
