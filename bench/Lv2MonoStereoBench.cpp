// The mono and the stereo LV2 plug-in, at 1x and 8x on the Drive channel, beside Debian's
// guitarix mono and stereo amps, all in one lilv host in one run: each one's real-time factor
// (seconds of audio per second of processing), then what the mono plug-in costs against the
// stereo one and against guitarix. Controls are set by symbol; a plug-in that is not installed
// is skipped with a message.
#include <benchmark/benchmark.h>

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
// Every plug-in is instantiated at this rate, and it also turns block counts into seconds of
// audio. With 256-sample blocks the warm-up below is 96000 / 256 = 375 blocks.
constexpr int blockSize = 256;
// Processed before timing starts, so that warm-up and preparation are behind every plug-in.
constexpr int warmUpBlocks = (int) (sampleRate * 2) / blockSize;

const char* const ourStereo = ZBQX_LV2_URI;
// String-literal concatenation makes the mono URI the stereo URI with "#mono" appended.
const char* const ourMono = ZBQX_LV2_URI "#mono";
const char* const guitarixMono = "http://guitarix.sourceforge.net/plugins/gx_amp#GUITARIX";
const char* const guitarixStereo = "http://guitarix.sourceforge.net/plugins/gx_amp_stereo#GUITARIX_ST";

// The lilv world: our bundle and the system's LV2 folders, not a user's.
class BenchWorld
{
public:
    BenchWorld()
    {
        world = lilv_world_new();
        const std::string bundle (ZBQX_BENCH_LV2_BUNDLE);
        // The bundle path is cut at its last slash, so the folder that holds the bundle is
        // searched first. For example, "/build/lv2/a.lv2" gives "/build/lv2"; with no slash,
        // substr (0, npos) keeps the whole string.
        const auto path = bundle.substr (0, bundle.find_last_of ('/'))
                          + ":/usr/local/lib/lv2:/usr/lib/lv2:/usr/lib/" ZBQX_MULTIARCH "/lv2";
        auto* pathNode = lilv_new_string (world, path.c_str());
        lilv_world_set_option (world, LILV_OPTION_LV2_PATH, pathNode);
        lilv_node_free (pathNode);
        // Loading must come after the path option is set, because the scan uses the path in effect
        // at that moment.
        lilv_world_load_all (world);
    }

    ~BenchWorld() { lilv_world_free (world); }

    // This is one world for the whole process, built on first use and freed at exit. Every
    // instance, lookup and URID comes from it.
    static BenchWorld& get()
    {
        static BenchWorld instance;
        return instance;
    }

    // Returns null when no loaded plug-in has this URI, and runPlugin then skips the case. The
    // result belongs to the world's collection, so nothing here frees it.
    const LilvPlugin* find (const char* uri) const
    {
        auto* node = lilv_new_uri (world, uri);
        const auto* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), node);
        lilv_node_free (node);
        return plugin;
    }

    // IDs start at 1 and grow by one for each new URI, so the first URI gets 1 and the second gets
    // 2. A repeated URI gets its earlier ID, and 0 is never issued. No lock is taken.
    LV2_URID map (const char* uri)
    {
        if (const auto found = urids.find (uri); found != urids.end())
            return found->second;

        // The deque holds one string for each issued ID, so its size after the push is the new ID.
        uris.emplace_back (uri);
        return urids[uri] = (LV2_URID) uris.size();
    }

    LilvWorld* world = nullptr;
    // The handle is this, and the capture-less lambda converts to the plain function pointer the
    // feature needs. This works because the singleton never moves.
    LV2_URID_Map mapFeatureData { this, [] (LV2_URID_Map_Handle self, const char* uri)
                                  { return static_cast<BenchWorld*> (self)->map (uri); } };

private:
    std::deque<std::string> uris;
    std::map<std::string, LV2_URID> urids;
};

// One running instance, every port connected: controls at their defaults or the values
// given by symbol, audio to plucked notes, atom ports to empty sequences.
class BenchInstance
{
public:
    // The order is: build the features, instantiate, connect every port by its class, then
    // activate. If instantiation fails the constructor returns early and ok() reports false.
    BenchInstance (const LilvPlugin* plugin, const std::map<std::string, float>& settings)
    {
        auto& bench = BenchWorld::get();
        auto* world = bench.world;
        // maxBlock is a member, not a local, so the address passed in the options stays valid for
        // the instance's life.
        maxBlock = blockSize;
        // The all-zero second entry ends the options list.
        const LV2_Options_Option options[] = {
            { LV2_OPTIONS_INSTANCE, 0, bench.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t),
              bench.map (LV2_ATOM__Int), &maxBlock },
            { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
        };
        const LV2_Feature mapFeature { LV2_URID__map, &bench.mapFeatureData };
        const LV2_Feature optionsFeature { LV2_OPTIONS__options, const_cast<LV2_Options_Option*> (options) };
        // This feature carries no data. runBlock keeps its promise by always running exactly
        // blockSize frames, which never exceeds maxBlock.
        const LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
        // schedule's handle is this, which is how scheduleWork finds the instance.
        const LV2_Feature scheduleFeature { LV2_WORKER__schedule, &schedule };
        const LV2_Feature* features[] = { &mapFeature, &optionsFeature, &boundedFeature, &scheduleFeature, nullptr };

        instance = lilv_plugin_instantiate (plugin, sampleRate, features);

        if (instance == nullptr)
            return;

        // This is null for a plug-in without a worker interface, and both scheduleWork and
        // deliverResponses check for that.
        worker = static_cast<const LV2_Worker_Interface*> (lilv_instance_get_extension_data (instance, LV2_WORKER__interface));

        const auto numPorts = lilv_plugin_get_num_ports (plugin);
        // controls is sized to every port before any connection and never resized afterwards, so
        // each &controls[i] handed to the plug-in stays valid.
        controls.assign (numPorts, 0.0f);
        std::vector<float> defaults (numPorts, 0.0f);
        lilv_plugin_get_port_ranges_float (plugin, nullptr, nullptr, defaults.data());

        auto* audioClass = lilv_new_uri (world, LV2_CORE__AudioPort);
        auto* controlClass = lilv_new_uri (world, LV2_CORE__ControlPort);
        auto* atomClass = lilv_new_uri (world, LV2_ATOM__AtomPort);
        auto* inputClass = lilv_new_uri (world, LV2_CORE__InputPort);
        const auto sequenceType = bench.map (LV2_ATOM__Sequence);
        atoms.reserve (numPorts);

        for (uint32_t i = 0; i < numPorts; ++i)
        {
            const auto* port = lilv_plugin_get_port_by_index (plugin, i);
            const bool input = lilv_port_is_a (plugin, port, inputClass);

            if (lilv_port_is_a (plugin, port, controlClass))
            {
                const std::string symbol = lilv_node_as_string (lilv_port_get_symbol (plugin, port));
                const auto setting = settings.find (symbol);
                // A value given by symbol wins, then the port's default, then 0 when the default
                // is NaN. For example, channelType in the settings gives 1.0 whatever its default
                // is.
                controls[i] = setting != settings.end() ? setting->second : std::isnan (defaults[i]) ? 0.0f : defaults[i];
                lilv_instance_connect_port (instance, i, &controls[i]);
            }
            else if (lilv_port_is_a (plugin, port, audioClass))
            {
                // Every audio port gets one zeroed block of its own. A plug-in lacking an audio
                // input or an audio output fails ok().
                auto& buffers = input ? inputs : outputs;
                buffers.emplace_back ((size_t) blockSize, 0.0f);
                lilv_instance_connect_port (instance, i, buffers.back().data());
            }
            else if (lilv_port_is_a (plugin, port, atomClass))
            {
                // 4096 bytes are held as 512 uint64_t values, so the sequence header is 8-byte
                // aligned. The buffer starts zero-filled, and the header's size covers only the
                // body, so each sequence starts with no events. Input sequences stay that way for
                // every run.
                atoms.emplace_back (4096 / sizeof (uint64_t), 0);
                auto* sequence = reinterpret_cast<LV2_Atom_Sequence*> (atoms.back().data());
                sequence->atom.type = sequenceType;
                sequence->atom.size = sizeof (LV2_Atom_Sequence_Body);
                lilv_instance_connect_port (instance, i, sequence);

                // Output sequences are kept so their headers can be re-armed before each run,
                // after the plug-in has written into them.
                if (! input)
                    outputAtoms.push_back (sequence);
            }
            else
            {
                // Anything else a host may leave unconnected gets silence.
                others.emplace_back ((size_t) blockSize, 0.0f);
                lilv_instance_connect_port (instance, i, others.back().data());
            }
        }

        // The class nodes are needed only for the port tests above.
        for (auto* node : { audioClass, controlClass, atomClass, inputClass })
            lilv_node_free (node);

        // This is mapped once here so that runBlock never calls map() between runs.
        chunkType = bench.map (LV2_ATOM__Chunk);
        // Activation comes last, after every port has a buffer.
        lilv_instance_activate (instance);
    }

    ~BenchInstance()
    {
        // A failed instantiation was never activated, so there is nothing to deactivate or free.
        if (instance == nullptr)
            return;

        lilv_instance_deactivate (instance);
        lilv_instance_free (instance);
    }

    // runPlugin reports any false result here as an instantiation failure and skips the case.
    bool ok() const { return instance != nullptr && ! inputs.empty() && ! outputs.empty(); }
    int numChannels() const { return (int) outputs.size(); }

    // One block of plucked notes through the plug-in.
    void runBlock()
    {
        // Each input channel gets a decaying sine that restarts every noteLength samples; channel
        // c sounds at 110 × (1 + c) Hz, so 110 Hz and 220 Hz for stereo. position carries on
        // across blocks, so position 24000 starts a new note at t = 0.
        for (size_t c = 0; c < inputs.size(); ++c)
            for (int i = 0; i < blockSize; ++i)
            {
                const auto t = (double) ((position + i) % noteLength) / sampleRate;
                inputs[c][(size_t) i] = (float) (0.4 * std::exp (-5.0 * t) * std::sin (2.0 * M_PI * 110.0 * (1 + c) * t));
            }

        // An output atom port is told its capacity before each run.
        for (auto* sequence : outputAtoms)
        {
            // A Chunk whose size is the free space tells the plug-in how much it may write: 4096 −
            // 8 = 4088 bytes.
            sequence->atom.type = chunkType;
            sequence->atom.size = 4096 - sizeof (LV2_Atom);
        }

        lilv_instance_run (instance, blockSize);
        position += blockSize;
        // Work responses queued during the run are handed back only after it returns, followed by
        // end_run.
        deliverResponses();
    }

private:
    // The worker runs the work at once, in the plug-in's own call, as a host without a worker
    // thread does; the responses come after the run.
    static LV2_Worker_Status scheduleWork (LV2_Worker_Schedule_Handle self, uint32_t size, const void* data)
    {
        auto& me = *static_cast<BenchInstance*> (self);

        // Without a work callback, any request to schedule work fails.
        if (me.worker == nullptr || me.worker->work == nullptr)
            return LV2_WORKER_ERR_UNKNOWN;

        // The work runs at once inside the plug-in's own call, using the same handle. Its
        // responses go through respond into the queue.
        return me.worker->work (lilv_instance_get_handle (me.instance), respond, self, size, data);
    }

    static LV2_Worker_Status respond (LV2_Worker_Respond_Handle self, uint32_t size, const void* data)
    {
        auto& me = *static_cast<BenchInstance*> (self);
        const auto* bytes = static_cast<const uint8_t*> (data);
        // The bytes are copied, so delivering them after the run does not depend on the plug-in's
        // buffer.
        me.responses.emplace_back (bytes, bytes + size);
        return LV2_WORKER_SUCCESS;
    }

    void deliverResponses()
    {
        if (worker == nullptr)
            return;

        auto* handle = lilv_instance_get_handle (instance);

        // Responses are delivered in the order they were queued. They are dropped if the plug-in
        // has no work_response.
        for (const auto& response : responses)
            if (worker->work_response != nullptr)
                worker->work_response (handle, (uint32_t) response.size(), response.data());

        // The queue is emptied every block, so no response is delivered twice.
        responses.clear();

        if (worker->end_run != nullptr)
            worker->end_run (handle);
    }

    // This is 24000 samples, half a second at 48 kHz.
    static constexpr int noteLength = (int) sampleRate / 2;
    LilvInstance* instance = nullptr;
    const LV2_Worker_Interface* worker = nullptr;
    // The handle is this, so an instance must stay where it was built.
    LV2_Worker_Schedule schedule { this, scheduleWork };
    std::vector<std::vector<uint8_t>> responses;
    int32_t maxBlock = 0;
    LV2_URID chunkType = 0;
    // Counts samples since construction, warm-up included, and sets the phase of the test signal.
    int64_t position = 0;
    std::vector<float> controls;
    std::vector<std::vector<float>> inputs, outputs, others;
    std::vector<std::vector<uint64_t>> atoms;
    std::vector<LV2_Atom_Sequence*> outputAtoms;
};

// Seconds of processing per second of audio, by case name, for the comparison at the end.
std::map<std::string, double>& costs()
{
    // All cases in one run share this map. The ratio case reads what the six earlier cases wrote,
    // and each case overwrites its own entry every time it runs.
    static std::map<std::string, double> measured;
    return measured;
}

void runPlugin (benchmark::State& state, const char* uri, std::map<std::string, float> settings, const std::string& name)
{
    const auto* plugin = BenchWorld::get().find (uri);

    if (plugin == nullptr)
    {
        state.SkipWithError ((std::string (uri) + " is not installed").c_str());
        return;
    }

    // Each call builds, warms up and measures a new instance.
    BenchInstance instance (plugin, settings);

    if (! instance.ok())
    {
        state.SkipWithError ((std::string (uri) + " did not instantiate").c_str());
        return;
    }

    // The warm-up runs before the state loop and is not timed.
    for (int i = 0; i < warmUpBlocks; ++i)
        instance.runBlock();

    double busy = 0.0;
    int64_t blocks = 0;

    for (auto _ : state)
    {
        // Each block is timed with steady_clock. The time includes writing the test signal, the
        // run itself and delivering worker responses.
        const auto start = std::chrono::steady_clock::now();
        instance.runBlock();
        busy += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        ++blocks;
    }

    // For example, 1000 blocks give 1000 × 256 / 48000 ≈ 5.33 s of audio. If busy is 0.1 s,
    // realtime is about 53.3 and the cost is about 0.019.
    const auto audioSeconds = (double) blocks * blockSize / sampleRate;
    state.counters["realtime"] = audioSeconds / busy;
    state.counters["channels"] = instance.numChannels();
    // The recorded cost is the reciprocal of the realtime counter.
    costs()[name] = busy / audioSeconds;
}

// Ours on the Drive channel at the oversampling given (0 = 1x, 3 = 8x); guitarix at its defaults.
void BM_Lv2Amp_OursMono1x (benchmark::State& s) { runPlugin (s, ourMono, { { "channelType", 1.0f }, { "oversampling", 0.0f } }, "ours mono 1x"); }
void BM_Lv2Amp_OursStereo1x (benchmark::State& s) { runPlugin (s, ourStereo, { { "channelType", 1.0f }, { "oversampling", 0.0f } }, "ours stereo 1x"); }
void BM_Lv2Amp_OursMono8x (benchmark::State& s) { runPlugin (s, ourMono, { { "channelType", 1.0f }, { "oversampling", 3.0f } }, "ours mono 8x"); }
void BM_Lv2Amp_OursStereo8x (benchmark::State& s) { runPlugin (s, ourStereo, { { "channelType", 1.0f }, { "oversampling", 3.0f } }, "ours stereo 8x"); }
// With empty settings every control keeps its default.
void BM_Lv2Amp_GuitarixMono (benchmark::State& s) { runPlugin (s, guitarixMono, {}, "guitarix mono"); }
void BM_Lv2Amp_GuitarixStereo (benchmark::State& s) { runPlugin (s, guitarixStereo, {}, "guitarix stereo"); }

// The comparison of the cases above, as cost ratios (1 = the same cost).
void BM_Lv2Amp_MonoCostRatios (benchmark::State& state)
{
    const auto& measured = costs();
    // Each pair is numerator over denominator, so below 1 means the first case is cheaper. For
    // example, costs of 0.01 and 0.02 give 0.5.
    const std::pair<const char*, const char*> ratios[] = {
        { "ours mono 1x", "ours stereo 1x" }, { "ours mono 8x", "ours stereo 8x" },
        { "ours mono 1x", "guitarix mono" }, { "ours mono 8x", "guitarix mono" },
        { "ours stereo 1x", "guitarix stereo" }, { "ours stereo 8x", "guitarix stereo" },
        { "guitarix mono", "guitarix stereo" },
    };

    // The state loop must still run once. The actual result is computed after it.
    for (auto _ : state)
        benchmark::DoNotOptimize (measured.size());

    std::string missing;

    for (const auto& [numerator, denominator] : ratios)
    {
        const auto a = measured.find (numerator), b = measured.find (denominator);

        // A pair whose case was skipped or filtered out is named in the label instead of getting a
        // counter.
        if (a == measured.end() || b == measured.end())
        {
            missing += std::string (missing.empty() ? "" : ", ") + numerator + " / " + denominator;
            continue;
        }

        state.counters[std::string (numerator) + " / " + denominator] = a->second / b->second;
    }

    if (! missing.empty())
        state.SetLabel ("not measured in this run: " + missing);
}
} // namespace

// Each measured case runs for at least 2 seconds.
BENCHMARK (BM_Lv2Amp_OursMono1x)->MinTime (2.0);
BENCHMARK (BM_Lv2Amp_OursStereo1x)->MinTime (2.0);
BENCHMARK (BM_Lv2Amp_OursMono8x)->MinTime (2.0);
BENCHMARK (BM_Lv2Amp_OursStereo8x)->MinTime (2.0);
BENCHMARK (BM_Lv2Amp_GuitarixMono)->MinTime (2.0);
BENCHMARK (BM_Lv2Amp_GuitarixStereo)->MinTime (2.0);
// This case is registered after the six measured ones so that it runs after them and finds their
// costs in the map.
BENCHMARK (BM_Lv2Amp_MonoCostRatios)->Iterations (1);
