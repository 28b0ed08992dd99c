#include "GuiCommand.h"

#include "CommandLine.h"
#include "HostViewContainer.h"
#include "HostWindow.h"
#include "AtomicFile.h"
#include "FileReading.h"
#include "PluginHost.h"
#include "StateFile.h"
#include "TemporaryFiles.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <thread>

namespace
{
using CommandLine::exitUsage;
using CommandLine::fail;
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
// The view's timer runs at 24 Hz: by then it has ticked several times and painted.
constexpr int settleMilliseconds = 800;
// How long a dialog of the plug-in may take to come up on a busy machine.
constexpr int dialogMilliseconds = 20000;
// The top strip's logo button in its 650 x 30 design, scaled with the window.
constexpr double logoCentre = 15.0;
constexpr double designWidth = 650.0;

std::atomic<bool> interrupted { false };

struct GuiOptions
{
    std::string plugin, stateIn, screenshot;
    double scale = 0.0; // 0: as the state has it
    bool about = false;
    CommandLine::Settings sets;
};

bool parseGui (const std::vector<std::string>& args, GuiOptions& options, std::string& error)
{
    if (args.size() < 2)
    {
        error = "gui needs a plug-in path";
        return false;
    }

    options.plugin = args[1];

    for (size_t i = 2; i < args.size(); ++i)
    {
        const auto& option = args[i];

        if (option == "--about")
        {
            options.about = true;
            continue;
        }

        static const std::set<std::string> guiOptions { "--state-in", "--screenshot", "--scale", "--set" };

        if (! CommandLine::checkOption (args, i, guiOptions, error))
            return false;

        const auto& value = args[++i];
        double number = 0.0;

        if (option == "--state-in")
            options.stateIn = value;
        else if (option == "--screenshot")
            options.screenshot = value;
        else if (option == "--scale")
        {
            if (! CommandLine::parseNumber (value, number) || number <= 0.0 || number > 10.0)
            {
                error = "--scale needs a number above 0 and up to 10, not " + value;
                return false;
            }

            options.scale = number;
        }
        else // --set
        {
            if (! CommandLine::parseSetting (value, options.sets, error))
                return false;
        }
    }

    return true;
}

// A project saved with the window at another size: the framework's chunk carries the view
// scale in the effect's document. The host rewrites it in the chunk the effect itself wrote from
// the state it took, and restores that.
bool setViewScale (EffectInstance& instance, double scale, std::string& error)
{
    std::vector<ChunkData> chunks;

    if (! instance.saveChunks (chunks, error))
        return false;

    for (auto& chunk : chunks)
    {
        if (chunk.id != CommandLine::frameworkChunk)
            continue;

        const auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.data.data(), (int) chunk.data.size());
        auto* scaleElement = xml != nullptr ? xml->getChildByAttribute ("id", "SCALE") : nullptr;

        if (scaleElement == nullptr)
            break;

        scaleElement->setAttribute ("value", scale);
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*xml, block);
        chunk.data.assign (static_cast<const char*> (block.getData()),
                           static_cast<const char*> (block.getData()) + block.getSize());

        if (const auto result = instance.restoreChunk (chunk); result != 0)
        {
            error = "the effect rejected its own chunk with the view scale: " + std::to_string (result);
            return false;
        }

        return true;
    }

    error = "the effect's state holds no view scale";
    return false;
}

// The host's audio thread: silence through the instance at the pace of real time.
class SilenceThread
{
public:
    explicit SilenceThread (EffectInstance& instance)
        : thread ([this, &instance] { run (instance); })
    {
    }

    ~SilenceThread()
    {
        stop.store (true);
        thread.join();
    }

private:
    void run (EffectInstance& instance)
    {
        std::vector<float> silence ((size_t) blockSize * 2, 0.0f), output ((size_t) blockSize * 2, 0.0f);
        const float* in[] = { silence.data(), silence.data() + blockSize };
        float* out[] = { output.data(), output.data() + blockSize };
        const auto period = std::chrono::microseconds ((long long) (1.0e6 * blockSize / sampleRate));
        auto next = std::chrono::steady_clock::now();

        while (! stop.load())
        {
            instance.process (in, out, blockSize);
            next += period;
            std::this_thread::sleep_until (next);
        }
    }

    std::atomic<bool> stop { false };
    std::thread thread;
};

// As a user opens it: a click on the top strip's logo once the view has settled.
int openAboutBox (HostWindow& window, std::ostream& err)
{
    const double scale = window.width() / designWidth;
    const auto at = (int) std::lround (logoCentre * scale);

    if (! window.click (at, at))
        return fail (err, "the display cannot simulate a click on the logo");

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (dialogMilliseconds);

    while (! window.otherWindowShown())
    {
        if (interrupted.load())
            return fail (err, "interrupted before the About box opened");

        if (std::chrono::steady_clock::now() >= deadline || ! window.pump (20))
            return fail (err, "the About box did not open");
    }

    // Let it draw its first frames.
    window.pump (settleMilliseconds);
    return 0;
}
}

int GuiCommand::run (const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    GuiOptions options;
    std::string error;

    if (! parseGui (args, options, error))
        return fail (err, error, exitUsage);

    // The screenshot's path is checked before any work, so a refusal changes nothing.
    std::unique_ptr<AtomicFile> screenshot;

    if (! options.screenshot.empty())
    {
        screenshot = std::make_unique<AtomicFile> (options.screenshot);

        if (! screenshot->check (error))
            return fail (err, error);

        for (const auto& [name, input] : { std::pair { "state file", options.stateIn }, std::pair { "plug-in", options.plugin } })
            if (! input.empty() && FileReading::sameFile (options.screenshot, input))
                return fail (err, std::string ("--screenshot names the ") + name + " " + input, exitUsage);

        // A screenshot that a signal cuts short leaves no temporary file behind; SIGINT and
        // SIGTERM become the window's close request below.
        TemporaryFiles::removeOnFatalSignals();
    }

    juce::String juceError;
    std::vector<ChunkData> state;

    if (! options.stateIn.empty()
        && ! StateFile::read (CommandLine::userFile (options.stateIn), state, juceError))
        return fail (err, juceError.toStdString());

    HostWindow::prepareProcess();
    PluginHost host;

    if (! host.load (options.plugin, error))
        return fail (err, error);

    if (const auto code = CommandLine::checkState (host, sampleRate, 2, state, error); code != 0)
        return fail (err, error, code);

    auto instance = host.createInstance (sampleRate, 2, error);

    if (instance == nullptr)
        return fail (err, error);

    if (const auto code = CommandLine::apply (*instance, state, options.sets, error); code != 0)
        return fail (err, error, code);

    if (options.scale > 0.0 && ! setViewScale (*instance, options.scale, error))
        return fail (err, error);

    HostWindow window;

    if (! window.open ("Zemplar Brosna QX", 650, 530, error))
        return fail (err, error);

    int status = 0;

    {
        SilenceThread audio (*instance);
        auto* gui = host.createGuiObject (error);

        if (gui == nullptr)
            return fail (err, error);

        HostViewContainer container (window.nativeHandle(), [&window] (int w, int h) { window.requestSize (w, h); });

        if (const auto result = instance->initialiseGui (*gui); result != 0)
            status = fail (err, "the GUI object's Initialize failed with " + std::to_string (result));
        else if (const auto attached = gui->SetViewContainer (&container); attached != 0)
            status = fail (err, "the GUI object refused the view container: " + std::to_string (attached));
        else
        {
            AAX_Point size { 0.0f, 0.0f };

            if (gui->GetViewSize (&size) == 0 && size.horz > 0 && size.vert > 0)
                window.requestSize ((int) std::lround (size.horz), (int) std::lround (size.vert));

            // A user's close request ends the run cleanly from here on, also while the view settles.
            std::signal (SIGINT, [] (int) { interrupted.store (true); });
            std::signal (SIGTERM, [] (int) { interrupted.store (true); });

            if (options.about || ! options.screenshot.empty())
                window.pump (settleMilliseconds);

            if (options.about)
                status = openAboutBox (window, err);

            if (status == 0 && screenshot != nullptr)
            {
                // The About box is a window of its own in front of the host's.
                const auto image = options.about ? window.captureScreen() : window.capture();

                if (! image.isValid())
                    status = fail (err, "cannot capture the window for " + screenshot->path());
                else if (! screenshot->create (error)
                         || ! juce::PNGImageFormat().writeImageToStream (image, screenshot->stream())
                         || ! screenshot->commit (error))
                    status = fail (err, error.empty() ? "cannot encode the screenshot for " + screenshot->path() : error);
                else
                    out << "saved " << image.getWidth() << "x" << image.getHeight() << " screenshot to "
                        << options.screenshot << std::endl;
            }
            else if (status == 0)
            {
                while (! interrupted.load() && window.pump (50))
                {
                }
            }

            gui->SetViewContainer (nullptr);
        }

        gui->Uninitialize();
        gui->Release();
    }

    instance.reset();
    host.unload();
    return status;
}
