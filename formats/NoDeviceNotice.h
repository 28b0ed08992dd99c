#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A bar across the top of the app's window, over the editor, while no audio device is open:
// the app is silent then, and the bar says so and how to choose a device. It goes as soon as
// one opens.
class NoDeviceNotice : public juce::Component, private juce::ChangeListener
{
public:
    static constexpr int height = 30;

    // Placed in the window over its content; openSettings shows the device settings.
    NoDeviceNotice (juce::AudioDeviceManager& devices, juce::ResizableWindow& window,
                    std::function<void()> openSettings);
    ~NoDeviceNotice() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void parentSizeChanged() override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void update();

    juce::AudioDeviceManager& devices;
    juce::ResizableWindow& window;
    juce::Label message;
    juce::TextButton settingsButton { "Settings..." };
};
