#pragma once

// A stand-in for the plug-in's editor with the members the top strip and the preset controls
// use; it binds the gear and runs the timer's preset steps the way the editor does.

#include "GuiTestSupport.h"
#include "ZemplarBrosnaQXAudioProcessor.h"
#include "ZemplarTopPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace TopStripTest
{
class Editor;

using TopPanel = Tovrik::Zemplar::Panel::Top<ZemplarBrosnaQXAudioProcessor, Editor>;

class Editor : public juce::AudioProcessorEditor
{
public:
    explicit Editor (ZemplarBrosnaQXAudioProcessor& p, bool showGear = true)
        : juce::AudioProcessorEditor (p), processor_ (p)
    {
        setLookAndFeel (&lookAndFeel_);

        topPanel_ = std::make_unique<TopPanel> (processor_, *this, TopPanel::Options { showGear, false, 650, 530 });
        addAndMakeVisible (*topPanel_);

        settingsPanel_ = std::make_unique<juce::Component>();
        addChildComponent (*settingsPanel_);
        settingsPanel_->setVisible (processor_.settingsVisible);

        topPanel_->gearButton->onClick = [this]
        {
            processor_.settingsVisible = ! processor_.settingsVisible;
            settingsPanel_->setVisible (processor_.settingsVisible);
        };

        processor_.controlsNeedRefresh = true;
        processor_.programChanged = true;
        processor_.presetCompareNeeded = true;
        setSize (650, 530);
        presetTimerSteps();
    }

    ~Editor() override
    {
        setLookAndFeel (nullptr);
        settingsPanel_.reset();
        topPanel_.reset();
    }

    void resized() override
    {
        processor_.guiScale = (float) getWidth() / 650.0f;
        const auto scale = juce::AffineTransform::scale (processor_.guiScale);
        topPanel_->setBounds (0, 0, 650, 30);
        topPanel_->setTransform (scale);
        settingsPanel_->setBounds (0, 29, 650, 31);
        settingsPanel_->setTransform (scale);
        topPanel_->toFront (true);
    }

    // The editor timer's steps 4 and 5.
    void presetTimerSteps()
    {
        if (processor_.programChanged)
        {
            topPanel_->showRow (processor_.programs[processor_.currentProgram.load()].activeChannel);
            processor_.programChanged = false;
        }

        if (processor_.presetCompareNeeded)
        {
            topPanel_->presetList->updateModifiedMark();
            processor_.presetCompareNeeded = false;
        }
    }

    void saveEditorSettings() { ++settingsSaves; }

    Tovrik::LookAndFeel lookAndFeel_;
    ZemplarBrosnaQXAudioProcessor& processor_;
    int defaultWidth_ = 650;
    int defaultHeight_ = 530;
    std::unique_ptr<TopPanel> topPanel_;
    std::unique_ptr<juce::Component> settingsPanel_;

    int settingsSaves = 0;
};

// Clicks a point of a component that is on the desktop.
inline void click (GuiTest::OnDesktop& desktop, juce::Point<float> position)
{
    desktop.moveMouseTo (position);
    desktop.pressMouseAt (position);
    desktop.releaseMouseAt (position);
}

// The centre of a descendant, in the coordinates of an ancestor.
inline juce::Point<float> centreIn (juce::Component& ancestor, juce::Component& child)
{
    return ancestor.getLocalPoint (&child, child.getLocalBounds().getCentre()).toFloat();
}
} // namespace TopStripTest
