/*
 * Loads a VST3 bundle's Linux library, takes its first audio effect class and builds a component,
 * an audio processor and an edit controller, connected to each other and to host objects kept in a
 * Parts record. Parameter values a test queues go into the next process call as one point at
 * offset zero and are cleared after it, while the controller side can be read and set directly.
 * Parts tears the plug-in down in reverse order, whether instantiate finished or gave up partway.
 * State moves in and out through an in-memory byte stream.
 */
#include "Vst3Host.h"

// The interface identifiers are defined here, once.
#define INIT_CLASS_IID
#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstevents.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/base/funknown.cpp>

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <mutex>

using namespace Steinberg;

namespace
{
// Objects the host owns for the whole of an instance: references are not counted.
#define ZBQX_HOST_OWNED_FUNKNOWN(Interface)                                          \
    tresult PLUGIN_API queryInterface (const TUID iid, void** object) override       \
    {                                                                                \
        if (FUnknownPrivate::iidEqual (iid, Interface::iid)                          \
            || FUnknownPrivate::iidEqual (iid, FUnknown::iid))                       \
        {                                                                            \
            *object = this;                                                          \
            return kResultOk;                                                        \
        }                                                                            \
        *object = nullptr;                                                           \
        return kNoInterface;                                                         \
    }                                                                                \
    uint32 PLUGIN_API addRef() override { return 1; }                                \
    uint32 PLUGIN_API release() override { return 1; }

// One parameter's change in a block: its last value, at the block start.
class ValueQueue : public Vst::IParamValueQueue
{
public:
    // The reference count stays at 1: the object lives as long as its owner, not as long as the
    // plug-in holds it.
    ZBQX_HOST_OWNED_FUNKNOWN (Vst::IParamValueQueue)

    Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    // The count is 0 or 1.
    int32 PLUGIN_API getPointCount() override { return points; }

    // Only index 0 exists once a value has been added, and it reports offset 0, so the value
    // applies from the block's first sample.
    tresult PLUGIN_API getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& result) override
    {
        if (index < 0 || index >= points)
            return kResultFalse;

        sampleOffset = 0;
        result = value;
        return kResultOk;
    }

    // The offset is ignored and each new point replaces the last one: setting a parameter twice
    // before a block sends only the second value.
    tresult PLUGIN_API addPoint (int32, Vst::ParamValue newValue, int32& index) override
    {
        value = newValue;
        points = 1;
        index = 0;
        return kResultOk;
    }

    Vst::ParamID id = 0;
    int32 points = 0;
    Vst::ParamValue value = 0.0;
};

// The changes of a block, in fixed storage.
class ParameterChanges : public Vst::IParameterChanges
{
public:
    ZBQX_HOST_OWNED_FUNKNOWN (Vst::IParameterChanges)

    int32 PLUGIN_API getParameterCount() override { return count; }

    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override
    {
        return index >= 0 && index < count ? &queues[(size_t) index] : nullptr;
    }

    // An id already queued in this block gets its existing queue back, so repeated changes land in
    // one queue. A new id takes the next of 64 slots, and a 65th distinct id in one block gets
    // null.
    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID& id, int32& index) override
    {
        for (int32 i = 0; i < count; ++i)
        {
            if (queues[(size_t) i].id == id)
            {
                index = i;
                return &queues[(size_t) i];
            }
        }

        if (count >= (int32) queues.size())
            return nullptr;

        index = count++;
        auto& queue = queues[(size_t) index];
        queue.id = id;
        // A reused slot may still hold a point from an earlier block; resetting its count drops
        // that point.
        queue.points = 0;
        return &queue;
    }

    // Only the count is reset; each slot is reinitialised when addParameterData hands it out
    // again.
    void clear() { count = 0; }

private:
    std::array<ValueQueue, 64> queues;
    int32 count = 0;
};

class NoEvents : public Vst::IEventList
{
public:
    // No events are offered to the plug-in, and any events it adds are accepted and dropped.
    ZBQX_HOST_OWNED_FUNKNOWN (Vst::IEventList)

    int32 PLUGIN_API getEventCount() override { return 0; }
    tresult PLUGIN_API getEvent (int32, Vst::Event&) override { return kResultFalse; }
    tresult PLUGIN_API addEvent (Vst::Event&) override { return kResultOk; }
};

// The host's side of the controller: edits are taken, restarts are recorded for a test to wait on.
class ComponentHandler : public Vst::IComponentHandler
{
public:
    ZBQX_HOST_OWNED_FUNKNOWN (Vst::IComponentHandler)

    tresult PLUGIN_API beginEdit (Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API performEdit (Vst::ParamID, Vst::ParamValue) override { return kResultOk; }
    tresult PLUGIN_API endEdit (Vst::ParamID) override { return kResultOk; }

    // Flags accumulate under the lock until a waiter takes them; notifying after the lock is
    // released lets the woken waiter take the lock at once.
    tresult PLUGIN_API restartComponent (int32 flags) override
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            restarts |= flags;
        }
        restarted.notify_all();
        return kResultOk;
    }

    // True once all of the asked-for flags have been seen, even if they arrived before the call.
    // The recorded flags are cleared either way, so the next wait needs a fresh restart.
    bool waitFor (int32 flags, int milliseconds)
    {
        std::unique_lock<std::mutex> lock (mutex);
        const bool seen = restarted.wait_for (lock, std::chrono::milliseconds (milliseconds),
                                              [&] { return (restarts & flags) == flags; });
        restarts = 0;
        return seen;
    }

private:
    std::mutex mutex;
    std::condition_variable restarted;
    int32 restarts = 0;
};

// A host's stream over bytes in memory, as a session file's state is handed over.
class ByteStream : public IBStream
{
public:
    ZBQX_HOST_OWNED_FUNKNOWN (IBStream)

    std::vector<char> bytes;

    // Reads at most what remains after the position: with 10 bytes held, position 8 and 5 bytes
    // asked for, 2 are copied. A negative request copies nothing.
    tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        const auto n = (int32) std::min<int64> (std::max<int32> (numBytes, 0), (int64) bytes.size() - position);
        std::memcpy (buffer, bytes.data() + position, (size_t) n);
        position += n;

        if (numBytesRead != nullptr)
            *numBytesRead = n;

        return kResultOk;
    }

    // Bytes after the position are dropped before appending: with 10 bytes held and position 4,
    // writing 3 bytes leaves 7.
    tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        if (numBytes < 0)
            return kInvalidArgument;

        bytes.resize ((size_t) position);
        bytes.insert (bytes.end(), static_cast<const char*> (buffer), static_cast<const char*> (buffer) + numBytes);
        position += numBytes;

        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;

        return kResultOk;
    }

    // Any mode other than set or current counts from the end. A target outside 0..size is refused,
    // and the position stays where it was.
    tresult PLUGIN_API seek (int64 pos, int32 mode, int64* result) override
    {
        const int64 base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position : (int64) bytes.size();

        if (base + pos < 0 || base + pos > (int64) bytes.size())
            return kResultFalse;

        position = base + pos;

        if (result != nullptr)
            *result = position;

        return kResultTrue;
    }

    tresult PLUGIN_API tell (int64* pos) override
    {
        if (pos != nullptr)
            *pos = position;

        return kResultOk;
    }

private:
    int64 position = 0;
};

// A successful queryInterface hands back a counted reference, which the Parts destructor releases.
template <typename Interface>
Interface* queryFrom (FUnknown* object)
{
    void* result = nullptr;

    if (object == nullptr || object->queryInterface (Interface::iid, &result) != kResultOk)
        return nullptr;

    return static_cast<Interface*> (result);
}

// Only ASCII survives; other UTF-16 units become '?', and copying stops at the terminator or after
// 128 units.
std::string titleOf (const Vst::String128 title)
{
    std::string text;

    for (int i = 0; i < 128 && title[i] != 0; ++i)
        text += title[i] < 128 ? (char) title[i] : '?';

    return text;
}
} // namespace

// Holds one instance's plug-in interfaces and the host objects handed to it. The active and
// processing flags record which steps succeeded, so the destructor undoes only those.
struct Vst3Host::Instance::Parts
{
    IPluginFactory* factory = nullptr;
    Vst::IComponent* component = nullptr;
    Vst::IAudioProcessor* processor = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;
    bool active = false, processing = false;
    bool offline = false;

    ParameterChanges inputChanges, outputChanges;
    NoEvents inputEvents, outputEvents;
    ComponentHandler handler;

    // Undoes the setup in reverse order: processing off, deactivate, disconnect both points, then
    // terminate and release the controller and the component. Null members, left by an instantiate
    // that gave up, are skipped.
    ~Parts()
    {
        if (processing)
            processor->setProcessing (false);

        if (active)
            component->setActive (false);

        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->disconnect (controllerPoint);
            controllerPoint->disconnect (componentPoint);
        }

        for (auto* point : { componentPoint, controllerPoint })
            if (point != nullptr)
                point->release();

        if (controller != nullptr)
        {
            controller->terminate();
            controller->release();
        }

        if (processor != nullptr)
            processor->release();

        if (component != nullptr)
        {
            component->terminate();
            component->release();
        }
    }
};

// Derives the library path from the bundle name: '/x/Foo.vst3/' loses its trailing slash, its stem
// becomes 'Foo', and '/x/Foo.vst3/Contents/x86_64-linux/Foo.so' is loaded. On any failure
// loadError says why and factory stays null.
Vst3Host::Vst3Host (const std::string& bundlePath)
{
    auto bundle = bundlePath;

    while (! bundle.empty() && bundle.back() == '/')
        bundle.pop_back();

    const auto slash = bundle.find_last_of ('/');
    auto stem = bundle.substr (slash == std::string::npos ? 0 : slash + 1);

    if (const auto dot = stem.rfind (".vst3"); dot != std::string::npos)
        stem.resize (dot);

    const auto library = bundle + "/Contents/x86_64-linux/" + stem + ".so";
    module = dlopen (library.c_str(), RTLD_NOW | RTLD_LOCAL);

    if (module == nullptr)
    {
        loadError = "cannot load " + library + ": " + dlerror();
        return;
    }

    using Entry = bool (*) (void*);
    using GetFactory = IPluginFactory* (*)();
    const auto entry = reinterpret_cast<Entry> (dlsym (module, "ModuleEntry"));
    const auto getFactory = reinterpret_cast<GetFactory> (dlsym (module, "GetPluginFactory"));

    // ModuleEntry must succeed before the factory is asked for.
    if (entry == nullptr || getFactory == nullptr || ! entry (module))
    {
        loadError = library + " has no VST3 module entry, or it failed";
        return;
    }

    factory = getFactory();

    if (factory == nullptr)
        loadError = library + " gives no plug-in factory";
}

// The factory is released before ModuleExit runs and before the library is unloaded.
Vst3Host::~Vst3Host()
{
    if (factory != nullptr)
        static_cast<IPluginFactory*> (factory)->release();

    if (module != nullptr)
    {
        if (const auto exit = reinterpret_cast<bool (*)()> (dlsym (module, "ModuleExit")))
            exit();

        dlclose (module);
    }
}

// Returns null with reason set at the first failure. The partly built Parts is then destroyed,
// which undoes whatever was already set up.
std::unique_ptr<Vst3Host::Instance> Vst3Host::instantiate (double rate, int maxBlock, bool offline, std::string& reason)
{
    if (factory == nullptr)
    {
        reason = loadError;
        return nullptr;
    }

    std::unique_ptr<Instance> instance (new Instance());
    instance->parts = std::make_unique<Instance::Parts>();
    auto& parts = *instance->parts;
    parts.factory = static_cast<IPluginFactory*> (factory);
    parts.offline = offline;

    const auto fail = [&reason] (const std::string& why)
    {
        reason = why;
        return std::unique_ptr<Instance>();
    };

    TUID effectClass {};
    bool found = false;

    // The first class in factory order whose category is the audio effect class is used; any later
    // ones are ignored.
    for (int32 i = 0; i < parts.factory->countClasses() && ! found; ++i)
    {
        PClassInfo info {};

        if (parts.factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
        {
            std::memcpy (effectClass, info.cid, sizeof (TUID));
            found = true;
        }
    }

    if (! found)
        return fail ("the module has no audio effect class");

    void* object = nullptr;

    if (parts.factory->createInstance (effectClass, Vst::IComponent::iid, &object) != kResultOk || object == nullptr)
        return fail ("the factory does not create the component");

    parts.component = static_cast<Vst::IComponent*> (object);

    if (parts.component->initialize (nullptr) != kResultOk)
        return fail ("the component does not initialise");

    parts.processor = queryFrom<Vst::IAudioProcessor> (parts.component);

    if (parts.processor == nullptr)
        return fail ("the component is no audio processor");

    TUID controllerClass {};

    if (parts.component->getControllerClassId (controllerClass) != kResultOk
        || parts.factory->createInstance (controllerClass, Vst::IEditController::iid, &object) != kResultOk
        || object == nullptr)
        return fail ("the factory does not create the edit controller");

    parts.controller = static_cast<Vst::IEditController*> (object);

    if (parts.controller->initialize (nullptr) != kResultOk)
        return fail ("the edit controller does not initialise");

    // The controller reports restarts to the handler that waitForValuesChanged watches.
    parts.controller->setComponentHandler (&parts.handler);
    parts.componentPoint = queryFrom<Vst::IConnectionPoint> (parts.component);
    parts.controllerPoint = queryFrom<Vst::IConnectionPoint> (parts.controller);

    // A plug-in without connection points runs unconnected; otherwise each side is told of the
    // other.
    if (parts.componentPoint != nullptr && parts.controllerPoint != nullptr)
    {
        parts.componentPoint->connect (parts.controllerPoint);
        parts.controllerPoint->connect (parts.componentPoint);
    }

    // Bypass and program-change parameters are kept apart by id, and the rest are indexed by ASCII
    // title. When two titles are equal, the first id is kept.
    for (int32 i = 0; i < parts.controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};

        if (parts.controller->getParameterInfo (i, info) != kResultOk)
            continue;

        if ((info.flags & Vst::ParameterInfo::kIsBypass) != 0)
            instance->bypassId = info.id;
        else if ((info.flags & Vst::ParameterInfo::kIsProgramChange) != 0)
        {
            instance->programId = info.id;
            // stepCount counts the steps between values, so 4 steps means 5 programs.
            instance->programCount = info.stepCount + 1;
        }
        else
        {
            instance->byTitle.emplace (titleOf (info.title), info.id);
            instance->defaults.emplace (titleOf (info.title), info.defaultNormalizedValue);
        }
    }

    // process hands over exactly two channels in each direction, which matches this arrangement.
    Vst::SpeakerArrangement stereo[] = { Vst::SpeakerArr::kStereo };

    if (parts.processor->setBusArrangements (stereo, 1, stereo, 1) != kResultOk)
        return fail ("the plug-in refuses a stereo arrangement");

    // The offline flag picks the mode for this setup; setOffline later changes only the mode sent
    // with each block.
    Vst::ProcessSetup setup { offline ? Vst::kOffline : Vst::kRealtime, Vst::kSample32, maxBlock, rate };

    if (parts.processor->setupProcessing (setup) != kResultOk)
        return fail ("the plug-in refuses the process setup");

    parts.component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
    parts.component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);

    if (parts.component->setActive (true) != kResultOk)
        return fail ("the component does not activate");

    parts.active = true;
    parts.processor->setProcessing (true);
    parts.processing = true;
    return instance;
}

Vst3Host::Instance::~Instance() = default;

// Queues the value for the next process call. Returns false for noParameter, or when 64 other
// parameters are already queued for this block.
bool Vst3Host::Instance::setParameter (uint32_t id, double normalised)
{
    if (id == noParameter)
        return false;

    int32 index = 0;
    auto* queue = parts->inputChanges.addParameterData (id, index);

    if (queue == nullptr)
        return false;

    int32 point = 0;
    return queue->addPoint (0, normalised, point) == kResultOk;
}

bool Vst3Host::Instance::setParameter (const std::string& title, double normalised)
{
    const auto it = byTitle.find (title);
    return it != byTitle.end() && setParameter (it->second, normalised);
}

// Maps a program index to its normalised value: index 2 of 5 programs gives 2/4 = 0.5, and a
// single program maps to 0.
bool Vst3Host::Instance::setProgram (int program)
{
    if (programId == noParameter || program < 0 || program >= programCount)
        return false;

    return setParameter (programId, programCount > 1 ? (double) program / (double) (programCount - 1) : 0.0);
}

void Vst3Host::Instance::setOffline (bool offline)
{
    parts->offline = offline;
}

// input and output must each point to two channels of at least n samples.
void Vst3Host::Instance::process (const float* const* input, float* const* output, int n)
{
    Vst::AudioBusBuffers in, out;
    in.numChannels = 2;
    in.channelBuffers32 = const_cast<Vst::Sample32**> (input);
    out.numChannels = 2;
    out.channelBuffers32 = const_cast<Vst::Sample32**> (output);

    Vst::ProcessData data;
    data.processMode = parts->offline ? Vst::kOffline : Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = n;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &in;
    data.outputs = &out;
    data.inputParameterChanges = &parts->inputChanges;
    data.outputParameterChanges = &parts->outputChanges;
    data.inputEvents = &parts->inputEvents;
    data.outputEvents = &parts->outputEvents;

    // Output changes are cleared before the call so they hold only this block's changes. Input
    // changes are cleared after it, so each queued value reaches exactly one block.
    parts->outputChanges.clear();
    parts->processor->process (data);
    parts->inputChanges.clear();
}

// Asks the controller, not the processor; NaN for an unknown title.
double Vst3Host::Instance::hostValue (const std::string& title) const
{
    const auto it = byTitle.find (title);
    return it == byTitle.end() ? std::numeric_limits<double>::quiet_NaN() : parts->controller->getParamNormalized (it->second);
}

double Vst3Host::Instance::defaultValue (const std::string& title) const
{
    const auto it = defaults.find (title);
    return it == defaults.end() ? std::numeric_limits<double>::quiet_NaN() : it->second;
}

std::vector<std::string> Vst3Host::Instance::titles() const
{
    std::vector<std::string> result;

    for (const auto& entry : byTitle)
        result.push_back (entry.first);

    return result;
}

// Sets only the controller's value; the processor is not told.
bool Vst3Host::Instance::setHostValue (const std::string& title, double normalised)
{
    const auto it = byTitle.find (title);
    return it != byTitle.end() && parts->controller->setParamNormalized (it->second, normalised) == kResultOk;
}

bool Vst3Host::Instance::waitForValuesChanged (int milliseconds)
{
    return parts->handler.waitFor (Vst::kParamValuesChanged, milliseconds);
}

// bytes is left untouched when the component fails.
bool Vst3Host::Instance::getState (std::vector<char>& bytes)
{
    ByteStream stream;

    if (parts->component->getState (&stream) != kResultOk)
        return false;

    bytes = stream.bytes;
    return true;
}

bool Vst3Host::Instance::setState (const std::vector<char>& bytes)
{
    ByteStream stream;
    stream.bytes = bytes;
    // The stream starts at position 0, so the component reads the bytes from their start.
    return parts->component->setState (&stream) == kResultTrue;
}

// Uses the same mapping as setProgram, but applies it to the controller at once instead of
// queueing it for the next block.
bool Vst3Host::Instance::setHostProgram (int program)
{
    if (programId == noParameter || program < 0 || program >= programCount)
        return false;

    const double normalised = programCount > 1 ? (double) program / (double) (programCount - 1) : 0.0;
    return parts->controller->setParamNormalized (programId, normalised) == kResultOk;
}
