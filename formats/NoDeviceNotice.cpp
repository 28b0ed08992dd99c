/*
 * Shows a notice over the top of the window's content area only while the device manager has no
 * open device. It is added to the window itself rather than to the content, and update places and
 * shows or hides it on construction, on each change the device manager broadcasts, and each time
 * the window changes size. The destructor stops listening.
 */
#include "NoDeviceNotice.h"

NoDeviceNotice::NoDeviceNotice (juce::AudioDeviceManager& deviceManager, juce::ResizableWindow& parentWindow,
                                std::function<void()> openSettings)
    : devices (deviceManager), window (parentWindow)
{
    // paint fills every pixel: a one-pixel line along the bottom and the fill above it.
    setOpaque (true);
    // Above the content, which the app puts back in the window when it resets.
    setAlwaysOnTop (true);

    message.setText ("No audio device is open: choose one in Options > Audio/MIDI Settings.",
                     juce::dontSendNotification);
    message.setColour (juce::Label::textColourId, juce::Colours::black);
    settingsButton.setColour (juce::TextButton::buttonColourId, juce::Colours::darkgoldenrod.withAlpha (0.3f));
    settingsButton.setColour (juce::TextButton::textColourOffId, juce::Colours::black);
    settingsButton.onClick = std::move (openSettings);
    addAndMakeVisible (message);
    addAndMakeVisible (settingsButton);

    // The window takes other children in its content component; this one goes beside it.
    static_cast<juce::Component&> (window).addChildComponent (this);
    devices.addChangeListener (this);
    update();
}

NoDeviceNotice::~NoDeviceNotice()
{
    devices.removeChangeListener (this);
}

void NoDeviceNotice::paint (juce::Graphics& g)
{
    auto r = getLocalBounds();
    g.setColour (juce::Colours::darkgoldenrod);
    g.fillRect (r.removeFromBottom (1));
    g.setColour (juce::Colours::lightgoldenrodyellow);
    g.fillRect (r);
}

void NoDeviceNotice::resized()
{
    auto r = getLocalBounds().reduced (5);
    // Inside a 5-pixel margin, the button takes the right 70 pixels and the label takes the rest.
    settingsButton.setBounds (r.removeFromRight (70));
    message.setBounds (r);
}

void NoDeviceNotice::parentSizeChanged()
{
    update();
}

void NoDeviceNotice::changeListenerCallback (juce::ChangeBroadcaster*)
{
    update();
}

void NoDeviceNotice::update()
{
    // The window's bounds less its content border give the area the content fills; the notice
    // takes the top height pixels of it.
    const auto content = window.getContentComponentBorder().subtractedFrom (window.getLocalBounds());
    setBounds (content.withHeight (height));
    setVisible (devices.getCurrentAudioDevice() == nullptr);
}
