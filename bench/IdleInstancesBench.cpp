// What N idle instances cost a host: N instances instantiated and activated, then left alone,
// as in a session with many tracks that are not playing. For 1, 8, 32 and 64 instances of
//   0: the product's processor, as a plug-in client holds it;
//   1: the product's AAX library, through the host stand-in;
//   2: the product's LV2 bundle (when built), in a lilv host;
//   3: Debian's guitarix stereo amp (guitarix-lv2, when installed), in the same lilv host.
// Each case runs in a process of its own (this program again), so that nothing one leaves
// behind counts in another. Counters:
//   cpu_percent     all threads' run time while idle, in percent of one core;
//   wakeups_per_s   all threads' context switches while idle, per second;
//   threads         threads the instances started;
//   rss_mb_per_inst resident memory per added instance (for N = 1, the first);
//   first_ms        instantiate + activate of the first instance;
//   inst_ms         the median of the others (N > 1).
//
//   build/bench/zbqx_bench --benchmark_filter=BM_IdleInstances

#include "BenchHome.h"
#include "PluginHost.h"
#include "ZemplarBrosnaQXAudioProcessor.h"

#include <benchmark/benchmark.h>

#if ZBQX_BENCH_LILV
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// The parent's environment, copied into each child so it keeps HOME and everything else, with the
// child variable added.
extern char** environ;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockLength = 512;
// Long enough for a worker to have gone idle after the activations.
constexpr auto settle = std::chrono::milliseconds (1500);
// The span over which idle run time and context switches are counted, after the settle delay.
constexpr auto window = std::chrono::milliseconds (3000);
// When this variable is present, BM_IdleInstances measures in the current process instead of
// spawning a child.
const char* const childVariable = "ZBQX_IDLE_INSTANCES_CHILD";
// Found by URI among the system's LV2 folders for case 3.
const char* const guitarixUri = "http://guitarix.sourceforge.net/plugins/gx_amp_stereo#GUITARIX_ST";

using Clock = std::chrono::steady_clock;

double msSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

//==============================================================================
// The process as the kernel counts it.
struct TaskCounts
{
    // Nanoseconds spent running, the first number in the thread's schedstat file; stays 0 when the
    // file cannot be read.
    uint64_t runNs = 0;
    // Voluntary and nonvoluntary context switches added together.
    uint64_t switches = 0;
};

// Names in /proc/self/task are thread IDs, one per thread of this process, so the list's size is
// the thread count; dot entries are skipped and a folder that cannot be opened gives an empty
// list.
std::vector<std::string> taskIds()
{
    std::vector<std::string> ids;
    if (DIR* dir = opendir ("/proc/self/task"))
    {
        while (const dirent* entry = readdir (dir))
            if (entry->d_name[0] != '.')
                ids.emplace_back (entry->d_name);
        closedir (dir);
    }
    return ids;
}

// Every thread but the calling one, which only sleeps through the window.
std::map<std::string, TaskCounts> otherTasks()
{
    // The measuring thread is left out of the totals.
    const auto self = std::to_string (gettid());
    std::map<std::string, TaskCounts> tasks;

    for (const auto& id : taskIds())
    {
        if (id == self)
            continue;

        TaskCounts counts;
        std::ifstream schedstat ("/proc/self/task/" + id + "/schedstat");
        schedstat >> counts.runNs;

        std::ifstream status ("/proc/self/task/" + id + "/status");
        std::string line;
        // rfind with position 0 is a prefix test; both switch lines are summed into one count.
        while (std::getline (status, line))
            if (line.rfind ("voluntary_ctxt_switches:", 0) == 0 || line.rfind ("nonvoluntary_ctxt_switches:", 0) == 0)
                counts.switches += std::strtoull (line.substr (line.find (':') + 1).c_str(), nullptr, 10);

        tasks[id] = counts;
    }
    return tasks;
}

// The second field of statm is resident pages; 25600 pages of 4096 bytes make 100 MB.
double residentMb()
{
    std::ifstream statm ("/proc/self/statm");
    uint64_t size = 0, resident = 0;
    statm >> size >> resident;
    return (double) resident * (double) sysconf (_SC_PAGESIZE) / (1024.0 * 1024.0);
}

//==============================================================================
// A way of making instances: make() instantiates and activates one more.
struct Path
{
    virtual ~Path() = default;
    // On failure returns false with error set; each Path keeps its instances alive until it is
    // destroyed.
    virtual bool make (std::string& error) = 0;
};

struct ProcessorPath : Path
{
    // The rate and buffer size are given before prepareToPlay; this path never reports failure.
    bool make (std::string&) override
    {
        auto processor = std::make_unique<ZemplarBrosnaQXAudioProcessor>();
        processor->setRateAndBufferSizeDetails (rate, blockLength);
        processor->prepareToPlay (rate, blockLength);
        instances.push_back (std::move (processor));
        return true;
    }

    // Every processor gets releaseResources before the vector frees it.
    ~ProcessorPath() override
    {
        for (auto& processor : instances)
            processor->releaseResources();
    }

    std::vector<std::unique_ptr<ZemplarBrosnaQXAudioProcessor>> instances;
};

struct AaxPath : Path
{
    // Must succeed before make is called, since make asks the loaded library for instances.
    bool open (std::string& error) { return host.load (ZBQX_PLUGIN_PATH, error); }

    bool make (std::string& error) override
    {
        auto instance = host.createInstance (rate, 2, error);
        if (instance == nullptr)
            return false;
        instances.push_back (std::move (instance));
        return true;
    }

    PluginHost host;
    // Declared after host, so the instances are destroyed before the host that made them.
    std::vector<std::unique_ptr<EffectInstance>> instances;
};

#if ZBQX_BENCH_LILV
// A small lilv host: urid:map, options with the block lengths and the rate, bounded block
// lengths and a worker run in place; every port gets a buffer by its class, whatever the
// layout.
struct Lv2Path : Path
{
    // Options and features point at this object's own fields, so it must stay where it was built;
    // it lives behind a unique_ptr. The option list ends with an empty entry, the nominal length
    // reuses the maximum's 512, and the first two mapped URIs get IDs 1 and 2.
    Lv2Path()
    {
        world = lilv_world_new();
        mapFeature = { LV2_URID__map, &map };
        boundedFeature = { LV2_BUF_SIZE__boundedBlockLength, nullptr };
        map.handle = this;
        // A lambda without captures converts to the C function pointer the map struct needs; the
        // handle carries this object.
        map.map = [] (LV2_URID_Map_Handle handle, const char* uri) { return static_cast<Lv2Path*> (handle)->mapUri (uri); };

        intType = mapUri (LV2_ATOM__Int);
        floatType = mapUri (LV2_ATOM__Float);
        options = {
            { LV2_OPTIONS_INSTANCE, 0, mapUri (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), intType, &minLength },
            { LV2_OPTIONS_INSTANCE, 0, mapUri (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), intType, &maxLength },
            { LV2_OPTIONS_INSTANCE, 0, mapUri (LV2_BUF_SIZE__nominalBlockLength), sizeof (int32_t), intType, &maxLength },
            { LV2_OPTIONS_INSTANCE, 0, mapUri (LV2_PARAMETERS__sampleRate), sizeof (float), floatType, &sampleRate },
            { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
        };
        optionsFeature = { LV2_OPTIONS__options, options.data() };
    }

    // Each instance is deactivated and freed before the world that holds the plug-in data.
    ~Lv2Path() override
    {
        for (auto& instance : instances)
        {
            lilv_instance_deactivate (instance->instance);
            lilv_instance_free (instance->instance);
        }
        lilv_world_free (world);
    }

    // A plug-in by URI from the product's bundle (its first one when no URI is given), or
    // from the system's LV2 folders when no bundle is given.
    bool open (const std::string& bundle, const std::string& uri, std::string& error)
    {
        LilvNode* bundleUri = nullptr;
        if (! bundle.empty())
        {
            // A trailing slash is added once, so the file URI names the folder and can equal the
            // bundle URIs compared below.
            const std::string folder = bundle.back() == '/' ? bundle : bundle + "/";
            bundleUri = lilv_new_file_uri (world, nullptr, folder.c_str());
            lilv_world_load_bundle (world, bundleUri);
        }
        else
        {
            lilv_world_load_all (world);
        }

        const LilvPlugins* all = lilv_world_get_all_plugins (world);
        // A URI takes precedence over the bundle; with neither, no plug-in is chosen and open
        // fails.
        if (! uri.empty())
        {
            LilvNode* node = lilv_new_uri (world, uri.c_str());
            plugin = lilv_plugins_get_by_uri (all, node);
            lilv_node_free (node);
        }
        else if (bundleUri != nullptr)
        {
            // Takes the first plug-in whose bundle URI equals the loaded one.
            LILV_FOREACH (plugins, i, all)
                if (lilv_node_equals (lilv_plugin_get_bundle_uri (lilv_plugins_get (all, i)), bundleUri))
                {
                    plugin = lilv_plugins_get (all, i);
                    break;
                }
        }
        lilv_node_free (bundleUri);

        // Names the URI when one was asked for, the bundle otherwise.
        if (plugin == nullptr)
            error = "not installed: " + (uri.empty() ? bundle : uri);
        return plugin != nullptr;
    }

    bool make (std::string& error) override
    {
        auto made = std::make_unique<Instance>();
        // The schedule feature is per instance, with the Instance as handle, so work runs at once
        // on the calling thread and its response goes straight back to the same plug-in.
        made->scheduleFeature = { LV2_WORKER__schedule, &made->schedule };
        made->schedule.handle = made.get();
        made->schedule.schedule_work = [] (LV2_Worker_Schedule_Handle handle, uint32_t size, const void* data)
        {
            auto* self = static_cast<Instance*> (handle);
            // Until the worker interface is fetched after instantiation, and for plug-ins without
            // one, scheduling reports an unknown error.
            if (self->worker == nullptr || self->worker->work == nullptr)
                return LV2_WORKER_ERR_UNKNOWN;
            const auto respond = [] (LV2_Worker_Respond_Handle h, uint32_t n, const void* body)
            {
                auto* owner = static_cast<Instance*> (h);
                // Without a work_response hook, a response counts as handled.
                return owner->worker->work_response != nullptr
                           ? owner->worker->work_response (lilv_instance_get_handle (owner->instance), n, body)
                           : LV2_WORKER_SUCCESS;
            };
            return self->worker->work (lilv_instance_get_handle (self->instance), respond, self, size, data);
        };

        // The shared map, options and bounded-length features plus this instance's schedule, ended
        // by null.
        const LV2_Feature* features[] = { &mapFeature, &optionsFeature, &boundedFeature, &made->scheduleFeature, nullptr };
        made->instance = lilv_plugin_instantiate (plugin, rate, features);
        if (made->instance == nullptr)
        {
            error = "the plug-in refused to instantiate";
            return false;
        }
        // Null when the plug-in has no worker interface.
        made->worker = static_cast<const LV2_Worker_Interface*> (lilv_instance_get_extension_data (made->instance, LV2_WORKER__interface));

        // Every port gets a buffer before activation.
        connectPorts (*made);
        lilv_instance_activate (made->instance);
        instances.push_back (std::move (made));
        return true;
    }

private:
    // Owns the buffers the ports point into; held through unique_ptr so its address, which the
    // schedule handle and port buffers rely on, stays put as the instance list grows.
    struct Instance
    {
        LilvInstance* instance = nullptr;
        const LV2_Worker_Interface* worker = nullptr;
        LV2_Worker_Schedule schedule {};
        LV2_Feature scheduleFeature {};
        std::vector<std::vector<float>> audio;
        std::vector<float> controls;
        std::vector<std::vector<uint64_t>> atoms;
    };

    void connectPorts (Instance& made)
    {
        LilvNode* audioClass = lilv_new_uri (world, LV2_CORE__AudioPort);
        LilvNode* cvClass = lilv_new_uri (world, LV2_CORE__CVPort);
        LilvNode* controlClass = lilv_new_uri (world, LV2_CORE__ControlPort);
        LilvNode* atomClass = lilv_new_uri (world, LV2_ATOM__AtomPort);
        LilvNode* inputClass = lilv_new_uri (world, LV2_CORE__InputPort);

        const uint32_t numPorts = lilv_plugin_get_num_ports (plugin);
        std::vector<float> defaults (numPorts), minimum (numPorts);
        // Missing defaults and minimums come back as NaN; no maximums are asked for.
        lilv_plugin_get_port_ranges_float (plugin, minimum.data(), nullptr, defaults.data());
        // Reserved first: the ports keep pointers into these.
        made.controls.assign (numPorts, 0.0f);
        made.audio.reserve (numPorts);
        made.atoms.reserve (numPorts);

        for (uint32_t p = 0; p < numPorts; ++p)
        {
            const LilvPort* port = lilv_plugin_get_port_by_index (plugin, p);
            void* buffer = nullptr;

            if (lilv_port_is_a (plugin, port, controlClass))
            {
                // The port's default, else its minimum, else zero.
                const float value = std::isnan (defaults[p]) ? (std::isnan (minimum[p]) ? 0.0f : minimum[p]) : defaults[p];
                made.controls[p] = value;
                buffer = &made.controls[p];
            }
            else if (lilv_port_is_a (plugin, port, atomClass))
            {
                // 8192 bytes held as 1024 uint64_t values, which keeps the atom header 8-byte
                // aligned.
                constexpr uint32_t capacity = 8192;
                made.atoms.emplace_back (capacity / sizeof (uint64_t), 0);
                auto* atom = reinterpret_cast<LV2_Atom*> (made.atoms.back().data());
                if (lilv_port_is_a (plugin, port, inputClass))
                {
                    atom->type = mapUri (LV2_ATOM__Sequence);
                    // An input gets an empty sequence: only the sequence body, no events.
                    atom->size = sizeof (LV2_Atom_Sequence_Body);
                }
                else
                {
                    atom->type = mapUri (LV2_ATOM__Chunk);
                    // An output chunk announces its free space, 8192 − 8 = 8184 bytes, for the
                    // plug-in to write into.
                    atom->size = capacity - sizeof (LV2_Atom);
                }
                buffer = atom;
            }
            else
            {
                // Audio, CV or a class this host does not know: a block of samples.
                made.audio.emplace_back ((size_t) blockLength, 0.0f);
                buffer = made.audio.back().data();
            }

            lilv_instance_connect_port (made.instance, p, buffer);
        }

        for (auto* node : { audioClass, cvClass, controlClass, atomClass, inputClass })
            lilv_node_free (node);
    }

    LV2_URID mapUri (const char* uri)
    {
        // Locked because a plug-in may map URIs from its own threads; IDs start at 1 and rise in
        // order of first request, and a repeated URI gets its earlier ID.
        const std::lock_guard<std::mutex> lock (mapMutex);
        const auto found = uris.find (uri);
        if (found != uris.end())
            return found->second;
        const auto id = (LV2_URID) uris.size() + 1;
        uris.emplace (uri, id);
        return id;
    }

    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
    std::mutex mapMutex;
    std::map<std::string, LV2_URID> uris;
    LV2_URID_Map map {};
    LV2_URID intType = 0, floatType = 0;
    // The block-length bounds handed out through the options: 1 to 512.
    int32_t minLength = 1, maxLength = blockLength;
    float sampleRate = (float) rate;
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapFeature {}, optionsFeature {}, boundedFeature {};
    std::vector<std::unique_ptr<Instance>> instances;
};
#endif

//==============================================================================
// In the child: makes the instances, measures, prints one line and leaves.
[[noreturn]] void measureInChild (int pathIndex, int count)
{
    std::unique_ptr<Path> path;
    std::string error;
    bool opened = false;

    // Index 0 is the processor, 1 the AAX library, 2 the product's LV2 bundle and 3 guitarix; a
    // case that cannot open reports a skip.
    if (pathIndex == 0)
    {
        path = std::make_unique<ProcessorPath>();
        opened = true;
    }
    else if (pathIndex == 1)
    {
        auto aax = std::make_unique<AaxPath>();
        opened = aax->open (error);
        path = std::move (aax);
    }
    else
    {
#if ZBQX_BENCH_LILV
        auto lv2 = std::make_unique<Lv2Path>();
#ifdef ZBQX_LV2_BUNDLE
        const std::string bundle = ZBQX_LV2_BUNDLE;
#else
        const std::string bundle;
        if (pathIndex == 2)
            error = "the LV2 bundle is not built";
#endif
#ifdef ZBQX_LV2_URI
        const std::string productUri = ZBQX_LV2_URI;
#else
        const std::string productUri;
#endif
        // Case 2 without a built bundle already has its error and is not opened; case 3 loads
        // every system LV2 folder and looks up guitarix.
        if (error.empty())
            opened = pathIndex == 2 ? lv2->open (bundle, productUri, error) : lv2->open ("", guitarixUri, error);
        path = std::move (lv2);
#else
        error = "built without lilv";
#endif
    }

    if (! opened)
    {
        // A skip is a line of its own, found by the parent the same way as a result.
        std::printf ("zbqx-idle-skip %s\n", error.c_str());
        std::fflush (stdout);
        // _exit runs no destructors or exit handlers and flushes nothing, hence the explicit
        // fflush.
        _exit (0);
    }

    // Baselines taken before any instance, so threads and memory count only what the instances
    // add.
    const auto threadsBefore = taskIds().size();
    const double residentBefore = residentMb();
    double residentAfterFirst = residentBefore;
    double firstMs = 0.0;
    std::vector<double> othersMs;

    for (int i = 0; i < count; ++i)
    {
        // Times instantiate plus activate of one instance.
        const auto start = Clock::now();
        if (! path->make (error))
        {
            std::printf ("zbqx-idle-skip instance %d: %s\n", i + 1, error.c_str());
            std::fflush (stdout);
            _exit (0);
        }
        const double ms = msSince (start);

        if (i == 0)
        {
            firstMs = ms;
            residentAfterFirst = residentMb();
        }
        else
        {
            othersMs.push_back (ms);
        }
    }

    const double residentAfterAll = residentMb();
    const auto threads = (int) taskIds().size() - (int) threadsBefore;

    // Sleeps through the settle delay, snapshots the other threads, sleeps through the window and
    // snapshots again; only this thread's sleeping lies between the snapshots.
    std::this_thread::sleep_for (settle);
    const auto before = otherTasks();
    const auto start = Clock::now();
    std::this_thread::sleep_for (window);
    const auto after = otherTasks();
    const double seconds = msSince (start) / 1000.0;

    uint64_t runNs = 0, switches = 0;
    // A thread that appears during the window has no earlier entry and counts from zero; one that
    // ends during it is not counted.
    for (const auto& [id, counts] : after)
    {
        const auto earlier = before.find (id);
        const TaskCounts base = earlier != before.end() ? earlier->second : TaskCounts {};
        runNs += counts.runNs - base.runNs;
        switches += counts.switches - base.switches;
    }

    double medianMs = 0.0;
    if (! othersMs.empty())
    {
        std::sort (othersMs.begin(), othersMs.end());
        // For an even count this takes the upper middle; N = 8 leaves 7 others and index 3, their
        // true median.
        medianMs = othersMs[othersMs.size() / 2];
    }

    // With 32 instances, 48 MB after the first and 110 MB after all, each added one costs 62 / 31
    // = 2 MB; for N = 1 it is the first one's growth.
    const double perInstance = count > 1 ? (residentAfterAll - residentAfterFirst) / (count - 1)
                                         : residentAfterFirst - residentBefore;

    // cpu is run time over wall time in percent of one core: 30 ms of run time in a 3 s window
    // gives 1 percent.
    std::printf ("zbqx-idle cpu=%.4f wakeups=%.1f threads=%d rss=%.2f first=%.2f inst=%.2f\n",
                 100.0 * (double) runNs * 1e-9 / seconds, (double) switches / seconds, threads, perInstance, firstMs,
                 medianMs);
    std::fflush (stdout);

    // Instances are torn down explicitly because _exit would skip their destructors.
    path.reset();
    _exit (0);
}

// Runs this program again on just this case, with the child's variable set; its result line.
std::string runChild (int pathIndex, int count)
{
    // readlink adds no terminator; the zeroed buffer and the size minus one keep the path
    // terminated.
    char exe[4096] = {};
    if (readlink ("/proc/self/exe", exe, sizeof exe - 1) <= 0)
        return {};

    // The filter picks exactly this case; the closing slash stops the count from matching a longer
    // one that starts with the same digits.
    const std::string filter = "--benchmark_filter=^BM_IdleInstances/" + std::to_string (pathIndex) + "/"
                               + std::to_string (count) + "/";
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
        env.emplace_back (*e);
    // The copied environment already holds the HOME set by useTemporaryHome, so the child uses the
    // same temporary folder.
    env.push_back (std::string (childVariable) + "=1");

    std::vector<char*> argv { exe, const_cast<char*> (filter.c_str()), nullptr };
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back (e.data());
    envp.push_back (nullptr);

    int pipeFds[2];
    if (pipe (pipeFds) != 0)
        return {};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    // What the plug-ins print (guitarix: a line per locked buffer) goes with the result.
    posix_spawn_file_actions_adddup2 (&actions, pipeFds[1], STDOUT_FILENO);
    // Both output streams go to the pipe's write end; the child then closes both original
    // descriptors.
    posix_spawn_file_actions_adddup2 (&actions, pipeFds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose (&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose (&actions, pipeFds[1]);

    pid_t pid = 0;
    const int spawned = posix_spawn (&pid, exe, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy (&actions);
    // The parent closes its write end so that read returns 0 once the child, the only writer left,
    // exits.
    close (pipeFds[1]);

    std::string output;
    char chunk[4096];
    ssize_t n = 0;
    while (spawned == 0 && (n = read (pipeFds[0], chunk, sizeof chunk)) > 0)
        output.append (chunk, (size_t) n);
    close (pipeFds[0]);

    // A failed spawn gives an empty result, which the caller reports as no result.
    if (spawned != 0)
        return {};

    int status = 0;
    // Reaps the child; its exit status is not examined.
    waitpid (pid, &status, 0);

    std::istringstream lines (output);
    std::string line;
    // The first line with the prefix wins, whether it is a result or a skip.
    while (std::getline (lines, line))
        if (line.rfind ("zbqx-idle", 0) == 0)
            return line;
    return {};
}

// Looks for " key=" so one key cannot match inside another, and parses just past the '='; a
// missing key gives 0. In "... first=12.30 inst=..." the key first gives 12.30.
double field (const std::string& line, const std::string& key)
{
    const auto at = line.find (" " + key + "=");
    return at == std::string::npos ? 0.0 : std::strtod (line.c_str() + at + key.size() + 2, nullptr);
}
} // namespace

void BM_IdleInstances (benchmark::State& state)
{
    const int pathIndex = (int) state.range (0);
    const int count = (int) state.range (1);

    // In the child, measureInChild never returns; the rest runs only in the parent.
    if (std::getenv (childVariable) != nullptr)
        measureInChild (pathIndex, count);

    // HOME changes before spawning so each child inherits the temporary folder.
    useTemporaryHome();
    std::string line;
    // Iterations(1) makes this loop spawn one child.
    for (auto _ : state)
        line = runChild (pathIndex, count);

    if (line.rfind ("zbqx-idle-skip", 0) == 0)
    {
        // Drops the 15 characters of "zbqx-idle-skip " and keeps the reason.
        state.SkipWithError (line.substr (15).c_str());
        return;
    }
    if (line.empty())
    {
        state.SkipWithError ("the measuring process gave no result");
        return;
    }

    // Labels follow the path index order used by measureInChild.
    static const char* const names[] = { "product processor", "product AAX", "product LV2", "guitarix LV2" };
    state.SetLabel (names[pathIndex]);
    state.counters["cpu_percent"] = field (line, "cpu");
    state.counters["wakeups_per_s"] = field (line, "wakeups");
    state.counters["threads"] = field (line, "threads");
    state.counters["rss_mb_per_inst"] = field (line, "rss");
    state.counters["first_ms"] = field (line, "first");
    state.counters["inst_ms"] = field (line, "inst");
}
// Four paths times four counts give 16 cases, each measured once in its own process.
BENCHMARK (BM_IdleInstances)
    ->ArgsProduct ({ { 0, 1, 2, 3 }, { 1, 8, 32, 64 } })
    ->Iterations (1)
    ->Unit (benchmark::kMillisecond);
