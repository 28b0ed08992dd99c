#pragma once

#include "EffectContainer.h"
#include "SettingsPanelDistortion.h"
#include "Tovrik4StateButton3PDT.h"
#include "TovrikImage.h"
#include "TovrikKnob10.h"
#include "TovrikLookAndFeel.h"
#include "ZemplarBrosnaQXAudioProcessor.h"
#include "ZemplarTopPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// The plug-in's window: the amp's image layer laid out in its 1300 x 1060 design and shown at
// half the window's scale, under the top strip and the settings strip shown at the window's
// scale; all kept in line with the parameters by a 24 Hz timer.
class ZemplarBrosnaQXAudioProcessorEditor : public juce::AudioProcessorEditor,
                                            public juce::Timer,
                                            public juce::ActionListener
{
public:
    // The amp knobs' value popups live in the half-scale image layer, so their text is drawn
    // twice as high as elsewhere.
    class PopupDisplayFont2xLaf : public Tovrik::LookAndFeel
    {
    public:
        juce::Font getSliderPopupFont (juce::Slider&) override;
    };

    explicit ZemplarBrosnaQXAudioProcessorEditor (ZemplarBrosnaQXAudioProcessor&);
    ~ZemplarBrosnaQXAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    // Once the editor is in a window, the process outlives that window's display.
    void parentHierarchyChanged() override;
    void timerCallback() override;
    void actionListenerCallback (const juce::String& message) override;

    void loadEditorSettings();
    void saveEditorSettings();
    // Copies the factory presets into the user preset folder unless they were copied before.
    void copyFactoryPresets (const juce::File& factoryFolder = factoryPresetFolder());

    // Where the factory presets are installed, under the common application data folder.
    static juce::File factoryPresetFolder();

    // What the settings file holds, as the editor uses it.
    struct Settings
    {
        int defaultWidth;
        int defaultHeight;
        bool v100Copied;
    };

    // Reads a settings file through the guarded document reader. A file that cannot be read or
    // parsed gives 650 x 530 and false, a missing child its defaults; a default size outside
    // the window's limits is brought inside them.
    static Settings readEditorSettings (const juce::File& file);

    // The factory copy between the given folders; answers the new "copied" mark.
    static bool copyFactoryPresetFolders (const juce::File& factoryFolder, const juce::File& userPresetFolder,
                                          bool alreadyCopied);

private:
    using TopPanel = Tovrik::Zemplar::Panel::Top<ZemplarBrosnaQXAudioProcessor, ZemplarBrosnaQXAudioProcessorEditor>;
    using SettingsPanel =
        Tovrik::Zemplar::Settings::Panel::Distortion<ZemplarBrosnaQXAudioProcessor, ZemplarBrosnaQXAudioProcessorEditor>;

    // The preset menu reaches the preset list through the top strip; the About box reads the
    // GUI scale through the processor.
    template <class, class>
    friend class Tovrik::Zemplar::Menu::Preset;
    template <typename>
    friend class Tovrik::Zemplar::About::Content;

    Tovrik::LookAndFeel lookAndFeel_;
    PopupDisplayFont2xLaf popupDisplayFont2xLaf_;
    ZemplarBrosnaQXAudioProcessor& processor_;

public:
    bool v100Copied_ = false;
    int defaultWidth_ = 650;
    int defaultHeight_ = 530;

private:
    bool firstResize_ = false;

    std::unique_ptr<EffectContainer> effectContainer_;
    std::unique_ptr<Tovrik4StateButton3PDT> onSwitch_;
    std::unique_ptr<Tovrik4StateButton3PDT> channelTypeSwitch_;
    std::unique_ptr<TovrikKnob10> cleanLevelKnob_;
    std::unique_ptr<TovrikKnob10> driveGainKnob_;
    std::unique_ptr<TovrikKnob10> driveLowKnob_;
    std::unique_ptr<TovrikKnob10> driveHighKnob_;
    std::unique_ptr<TovrikKnob10> driveLevelKnob_;
    std::unique_ptr<TovrikImage> cleanLed_;
    std::unique_ptr<TovrikImage> driveLed_;
    // Declared last, so they are deleted first.
    std::unique_ptr<TopPanel> topPanel_;
    std::unique_ptr<SettingsPanel> settingsPanel_;

    void addKnob (std::unique_ptr<TovrikKnob10>& knob, const juce::String& name, const juce::Image& filmstrip,
                  juce::AudioParameterFloat& parameter);
    void addLed (std::unique_ptr<TovrikImage>& led, const juce::String& name, const juce::Image& filmstrip);
    int channelIndex() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZemplarBrosnaQXAudioProcessorEditor)
};
