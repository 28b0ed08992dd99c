#pragma once

// The plug-in's real editor for tests: its strips found among its children, its timer ticked
// by the test, clicks through its desktop peer, and a fixture that leaves no editor settings
// or user presets behind.

#include "GuiTestSupport.h"
#include "ProductInfo.h"
#include "ZemplarBrosnaQXAudioProcessorEditor.h"

#include <stdexcept>

namespace GuiTest
{
using Editor = ZemplarBrosnaQXAudioProcessorEditor;
using TopPanel = Tovrik::Zemplar::Panel::Top<ZemplarBrosnaQXAudioProcessor, Editor>;
using SettingsPanel = Tovrik::Zemplar::Settings::Panel::Distortion<ZemplarBrosnaQXAudioProcessor, Editor>;

// The editor with its 24 Hz timer stopped, so that a test decides when a tick runs.
class TickedEditor : public Editor
{
public:
    explicit TickedEditor (ZemplarBrosnaQXAudioProcessor& p) : Editor (p) { stopTimer(); }
};

template <typename Part>
Part& partOf (Editor& editor)
{
    auto* part = findChild<Part> (editor);

    if (part == nullptr)
        throw std::runtime_error ("the editor lacks a strip");

    return *part;
}

inline TopPanel& topPanelOf (Editor& editor) { return partOf<TopPanel> (editor); }
inline SettingsPanel& settingsPanelOf (Editor& editor) { return partOf<SettingsPanel> (editor); }

inline juce::File editorSettingsFile()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Tovrik/Settings/ZemplarBrosnaQX.setting");
}

// Clicks a point of a component that is on the desktop.
inline void click (OnDesktop& desktop, juce::Point<float> position)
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

// Counts what the processor tells its host (the framework's wrapper) besides parameter values.
struct HostReports : juce::AudioProcessorListener
{
    explicit HostReports (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostReports() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        ++changes;
        last = details;
    }

    juce::AudioProcessor& processor;
    int changes = 0;
    ChangeDetails last;
};

// Starts and ends without editor settings or user presets; closes whatever a test left open.
class EditorFixture : public Fixture
{
protected:
    void SetUp() override { removeEditorFiles(); }

    void TearDown() override
    {
        if (auto* modal = juce::Component::getCurrentlyModalComponent (0))
            modal->exitModalState (0);

        pumpMessages (20);
        removeEditorFiles();
    }

    static void removeEditorFiles()
    {
        editorSettingsFile().deleteFile();
        getPresetFolder (true).deleteRecursively();
        getPresetFolder (false).deleteRecursively();
    }

    ZemplarBrosnaQXAudioProcessor processor;
};
} // namespace GuiTest
