#include "StandaloneApp.h"

#include "AppSettings.h"
#include "NoDeviceNotice.h"
#include "QuitSignals.h"

#include <juce_audio_plugin_client/utility/juce_IncludeModuleHeaders.h>
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <csignal>
#include <iostream>

namespace
{
// SIGTERM and SIGINT wait from the process's start until the app can quit on them: held here,
// before any thread starts, so that every thread inherits the mask; QuitSignals lets them in.
[[maybe_unused]] const bool quitSignalsHeld = []
{
    sigset_t held;
    sigemptyset (&held);
    sigaddset (&held, SIGTERM);
    sigaddset (&held, SIGINT);
    return pthread_sigmask (SIG_BLOCK, &held, nullptr) == 0;
}();

const char* const muteInputKey = "shouldMuteInput";
const char* const audioSetupKey = "audioSetup";

// A JACK server that answers is where a Linux guitarist's audio already runs.
void preferRunningJack (juce::AudioDeviceManager& devices)
{
    for (auto* type : devices.getAvailableDeviceTypes())
    {
        if (type->getTypeName() != "JACK")
            continue;

        type->scanForDevices();

        if (! type->getDeviceNames().isEmpty())
            devices.setCurrentAudioDeviceType (type->getTypeName(), true);
    }
}
} // namespace

StandaloneApp::StandaloneApp() = default;
StandaloneApp::~StandaloneApp() = default;

const juce::String StandaloneApp::getApplicationName() { return JucePlugin_Name; }
const juce::String StandaloneApp::getApplicationVersion() { return JucePlugin_VersionString; }
bool StandaloneApp::moreThanOneInstanceAllowed() { return true; }
void StandaloneApp::anotherInstanceStarted (const juce::String&) {}

juce::File StandaloneApp::settingsFile()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile ("Tovrik")
        .getChildFile ("Settings")
        .getChildFile ("ZemplarBrosnaQX Standalone.settings");
}

void StandaloneApp::initialise (const juce::String&)
{
    // A quit asked for while the app starts is carried out once it has started.
    quitSignals = std::make_unique<QuitSignals> ([this] { systemRequestedQuit(); });

    settings = std::make_unique<AppSettings> (settingsFile());

    if (const auto reason = settings->load(); reason.isNotEmpty())
        std::cerr << getApplicationName() << ": the settings file " << settingsFile().getFullPathName() << " " << reason
                  << "; starting with the default settings" << std::endl;

    // The client mutes the input until the user finds the setting; a guitarist must hear the
    // guitar at once. A mute the user chose is kept.
    if (! settings->containsKey (muteInputKey))
        settings->setValue (muteInputKey, false);

    // Until the user has chosen a device, the framework's default is chosen afresh each start.
    const bool noDeviceChosen = settings->getXmlValue (audioSetupKey) == nullptr;

    window = std::make_unique<juce::StandaloneFilterWindow> (
        getApplicationName(),
        juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
        settings.get(), false);

    if (noDeviceChosen)
        preferRunningJack (window->getDeviceManager());

    // With no JACK server and no sound card the window would be silent without a word.
    noDeviceNotice = std::make_unique<NoDeviceNotice> (window->getDeviceManager(), *window,
                                                       [this] { window->pluginHolder->showAudioSettingsDialog(); });

    window->setVisible (true);
}

void StandaloneApp::shutdown()
{
    quitSignals = nullptr;
    noDeviceNotice = nullptr;
    window = nullptr;

    juce::String error;

    if (settings != nullptr && ! settings->saveIfNeeded (error))
        std::cerr << getApplicationName() << ": the settings could not be saved to "
                  << settingsFile().getFullPathName() << ": " << error << std::endl;
}

void StandaloneApp::systemRequestedQuit()
{
    if (window != nullptr)
        window->pluginHolder->savePluginState();

    // An open menu or alert is answered first, then the quit is asked again.
    if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
    {
        juce::Timer::callAfterDelay (100, []
        {
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
        });
        return;
    }

    quit();
}

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication() { return new StandaloneApp(); }
