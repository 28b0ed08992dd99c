#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class AppSettings;
class NoDeviceNotice;
class QuitSignals;

namespace juce { class StandaloneFilterWindow; }

// The standalone app: JUCE's standalone window and device handling around the product, with
// its settings beside the editor's, the guitar heard from the first start (the input unmuted,
// a running JACK server preferred), and SIGTERM and SIGINT quitting as the close button does,
// from the process's start. A settings file that cannot be read is left for the defaults,
// said once on the standard error.
class StandaloneApp : public juce::JUCEApplication
{
public:
    StandaloneApp();
    ~StandaloneApp() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;

    // <user documents>/Tovrik/Settings/ZemplarBrosnaQX Standalone.settings
    static juce::File settingsFile();

private:
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<juce::StandaloneFilterWindow> window;
    std::unique_ptr<NoDeviceNotice> noDeviceNotice;
    std::unique_ptr<QuitSignals> quitSignals;
};
