/*
 * Builds the amp's editor, ties every control to a processor parameter and keeps both in step. The
 * constructor reads the editor settings file first, then runs the one-time factory preset copy and
 * builds the image layer, its knobs, switches and LEDs, and the two strips. Each control's
 * callback writes its parameter. The 24 Hz timer writes the other way, but only when the processor
 * raises controlsNeedRefresh, programChanged or presetCompareNeeded; the LEDs and the meter are
 * updated on every tick. The window's scale is kept in the processor's guiScale. The default size
 * and the copy mark go back to the settings file when the editor is destroyed.
 */
#include "ZemplarBrosnaQXAudioProcessorEditor.h"

#include "Artwork.h"
#include "AtomicFile.h"
#include "DisplayConnection.h"
#include "DocumentReading.h"
#include "DocumentScreening.h"
#include "ProductInfo.h"
#include "SharedConstants.h"
#include "TreeCopy.h"

namespace
{
// The limits are 460 x 375 and 1300 x 1060, which is twice the design size. Both keep close to the
// design's 650 : 530 ratio.
constexpr int designWidth = 650;
constexpr int designHeight = 530;
constexpr int minWidth = 460;
constexpr int minHeight = 375;
constexpr int maxWidth = 1300;
constexpr int maxHeight = 1060;
// Frame counts of the knob and LED filmstrips.
constexpr int knobFrames = 101;
constexpr int ledFrames = 2;

// Data that does not decode gives an invalid image, as ImageFileFormat::loadFrom does.
juce::Image decode (const Artwork::Data& png)
{
    return juce::ImageFileFormat::loadFrom (png.data, png.size);
}

// The settings file is per user, under the user's documents folder.
juce::File settingsFile()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile ("Tovrik")
        .getChildFile ("Settings")
        .getChildFile ("ZemplarBrosnaQX.setting");
}

// Ends whatever modal state is open (an About box, an alert, a popup menu) as if answered with 0.
void dismissModalComponent()
{
    // Index 0 is the front-most modal component, so only that one is ended; any under it stay
    // open.
    if (auto* modal = juce::Component::getCurrentlyModalComponent (0))
        modal->exitModalState (0);
}
} // namespace

// Used only by the five amp knobs, through addKnob. Every other slider uses the editor's main
// look-and-feel.
juce::Font ZemplarBrosnaQXAudioProcessorEditor::PopupDisplayFont2xLaf::getSliderPopupFont (juce::Slider&)
{
    juce::Font font (Fonts::openSansSemiBold);
    font.setHeight (28.0f);
    font.setExtraKerningFactor (0.05f);
    return font;
}

ZemplarBrosnaQXAudioProcessorEditor::ZemplarBrosnaQXAudioProcessorEditor (ZemplarBrosnaQXAudioProcessor& p)
    : juce::AudioProcessorEditor (p), processor_ (p)
{
    // Being the default as well, the main look-and-feel also reaches components that are not
    // inside this editor.
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel_);
    setLookAndFeel (&lookAndFeel_);
    lookAndFeel_.greyResizerGrip = false;

    // These are fallbacks; loadEditorSettings overwrites them. It must run before
    // copyFactoryPresets, which reads the v100Copied_ it loads, so that a copy made earlier is not
    // repeated.
    defaultWidth_ = designWidth;
    defaultHeight_ = designHeight;
    loadEditorSettings();
    copyFactoryPresets();

    // The controls are children of the image layer rather than the editor, so the layer's one
    // transform scales all of them together.
    effectContainer_ = std::make_unique<EffectContainer> (decode (Artwork::background()));
    addAndMakeVisible (*effectContainer_);

    onSwitch_ = std::make_unique<Tovrik4StateButton3PDT> ("onSwitch_");
    effectContainer_->addAndMakeVisible (*onSwitch_);
    onSwitch_->setFilmstrip (decode (Artwork::onOffSwitch()));
    // The switch starts from the parameter without notification. A click writes its state straight
    // into onBypass, so toggled on means onBypass is true.
    onSwitch_->setToggleState (processor_.onBypass->get(), juce::dontSendNotification);
    onSwitch_->onClick = [this] { *processor_.onBypass = onSwitch_->getToggleState(); };

    channelTypeSwitch_ = std::make_unique<Tovrik4StateButton3PDT> ("channelTypeSwitch_");
    effectContainer_->addAndMakeVisible (*channelTypeSwitch_);
    channelTypeSwitch_->setFilmstrip (decode (Artwork::channelSwitch()));
    // Channel index 0 shows the switch off and any other index shows it on. A click writes only 1
    // or 0.
    channelTypeSwitch_->setToggleState (channelIndex() != 0, juce::dontSendNotification);
    channelTypeSwitch_->onClick = [this] { *processor_.channelType = channelTypeSwitch_->getToggleState() ? 1 : 0; };

    // One decoded strip serves all five knobs.
    const auto knobImage = decode (Artwork::knob());
    addKnob (cleanLevelKnob_, "cleanLevelKnob_", knobImage, *processor_.cleanLevel);
    addKnob (driveGainKnob_, "driveGainKnob_", knobImage, *processor_.driveGain);
    addKnob (driveLowKnob_, "driveLowKnob_", knobImage, *processor_.driveLow);
    addKnob (driveHighKnob_, "driveHighKnob_", knobImage, *processor_.driveHigh);
    addKnob (driveLevelKnob_, "driveLevelKnob_", knobImage, *processor_.driveLevel);

    addLed (cleanLed_, "cleanLed_", decode (Artwork::cleanLed()));
    addLed (driveLed_, "driveLed_", decode (Artwork::driveLed()));

    topPanel_ = std::make_unique<TopPanel> (processor_, *this, TopPanel::Options { true, false, designWidth, designHeight });
    addAndMakeVisible (*topPanel_);

    settingsPanel_ = std::make_unique<SettingsPanel> (processor_, *this);
    // Visibility comes from a processor field, so the strip's open or closed state carries over
    // when the editor is closed and opened again.
    addChildComponent (*settingsPanel_);
    settingsPanel_->setVisible (processor_.settingsVisible);

    topPanel_->gearButton->onClick = [this]
    {
        processor_.settingsVisible = ! processor_.settingsVisible;
        settingsPanel_->setVisible (processor_.settingsVisible);
    };

    settingsPanel_->inputKnob->setValue (processor_.inputVol->get(), juce::dontSendNotification);
    settingsPanel_->inputKnob->onValueChange = [this] { *processor_.inputVol = (float) settingsPanel_->inputKnob->getValue(); };
    settingsPanel_->dryWetKnob->setValue (processor_.dryWet->get(), juce::dontSendNotification);
    settingsPanel_->dryWetKnob->onValueChange = [this] { *processor_.dryWet = (float) settingsPanel_->dryWetKnob->getValue(); };

    // i is captured by value, so toggle i writes choice i: 0 for OFF up to 3 for 8x.
    for (int i = 0; i < (int) settingsPanel_->oversamplingToggles.size(); ++i)
        settingsPanel_->oversamplingToggles[(size_t) i]->button->onClick = [this, i] { *processor_.oversampling = i; };

    // With the three flags raised, the direct timerCallback call below refreshes every control,
    // shows the program's row and updates the modified mark before the first paint.
    processor_.controlsNeedRefresh = true;
    processor_.programChanged = true;
    processor_.presetCompareNeeded = true;

    setResizable (true, true);
    // Fixed to 650 / 530, so dragging the corner changes width and height together.
    getConstrainer()->setFixedAspectRatio ((double) designWidth / (double) designHeight);

    // Set before setSize so the first resized lays out the image layer.
    firstResize_ = true;
    const float scale = processor_.guiScale;

    // guiScale holds the last width / 650 written by resized, so the editor reopens at its last
    // scale. Below 0.5 the stored default size is used as it is. For example, a 650 x 530 default
    // at scale 1.5 gives 975 x 795.
    if (scale >= 0.5f)
        setSize ((int) ((float) defaultWidth_ * scale), (int) ((float) defaultHeight_ * scale));
    else
        setSize (defaultWidth_, defaultHeight_);

    // Brings a first size outside the limits inside them.
    setResizeLimits (minWidth, minHeight, maxWidth, maxHeight);

    // Run once now, so the controls are right before the first tick, which comes about 42 ms
    // later.
    timerCallback();
    startTimerHz (24);
}

ZemplarBrosnaQXAudioProcessorEditor::~ZemplarBrosnaQXAudioProcessorEditor()
{
    // Saved first, while every member is still alive.
    saveEditorSettings();
    stopTimer();
    // The look-and-feel is detached before the lookAndFeel_ member it points to is destroyed.
    setLookAndFeel (nullptr);
    // An open About box refers to this editor.
    dismissModalComponent();
}

void ZemplarBrosnaQXAudioProcessorEditor::addKnob (std::unique_ptr<TovrikKnob10>& knob, const juce::String& name,
                                                   const juce::Image& filmstrip, juce::AudioParameterFloat& parameter)
{
    knob = std::make_unique<TovrikKnob10> (name);
    effectContainer_->addAndMakeVisible (*knob);
    knob->setFilmstrip (filmstrip, knobFrames);
    knob->setValue (parameter.get(), juce::dontSendNotification);
    knob->setDoubleClickReturnValue (true, 0.5, juce::ModifierKeys::altModifier);
    knob->setLookAndFeel (&popupDisplayFont2xLaf_);
    // The popup's parent is the half-scale image layer, which is why these knobs use the 2x font.
    knob->setPopupDisplayEnabled (true, true, effectContainer_.get(), 2000);
    // Captures the raw knob rather than the unique_ptr slot. Every change is written into the
    // parameter as a float.
    knob->onValueChange = [&parameter, k = knob.get()] { parameter = (float) k->getValue(); };
}

void ZemplarBrosnaQXAudioProcessorEditor::addLed (std::unique_ptr<TovrikImage>& led, const juce::String& name,
                                                  const juce::Image& filmstrip)
{
    led = std::make_unique<TovrikImage> (name);
    effectContainer_->addAndMakeVisible (*led);
    // Two frames per LED, chosen in timerCallback by setFrameFromValue.
    led->setFilmstrip (filmstrip, ledFrames);
}

int ZemplarBrosnaQXAudioProcessorEditor::channelIndex() const
{
    return processor_.channelType->getIndex();
}

// Rarely visible: at 0.5 x scale, the 1300-wide layer is exactly as wide as the window, and the
// fixed ratio keeps it as tall.
void ZemplarBrosnaQXAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void ZemplarBrosnaQXAudioProcessorEditor::parentHierarchyChanged()
{
    // A peer exists only once the editor sits in a native window. watch() is called on each such
    // hierarchy change, and by its contract it takes over a display only once.
    if (getPeer() != nullptr)
        DisplayConnection::watch();
}

void ZemplarBrosnaQXAudioProcessorEditor::resized()
{
    // The image layer keeps its design layout; later resizes only change its transform.
    if (firstResize_)
    {
        // Positions are in the 1300 x 1060 design. At a 650-wide window the layer's scale is 0.5,
        // so the on switch at 913, 624 appears at 456.5, 312.
        effectContainer_->setBounds (0, 0, 1300, 1060);
        onSwitch_->setBounds (913, 624, 156, 224);
        channelTypeSwitch_->setBounds (232, 704, 144, 144);
        cleanLed_->setBounds (210, 460, 56, 56);
        driveLed_->setBounds (725, 460, 56, 56);
        cleanLevelKnob_->setBounds (138, 243, 200, 200);
        driveGainKnob_->setBounds (344, 243, 200, 200);
        driveLowKnob_->setBounds (550, 243, 200, 200);
        driveHighKnob_->setBounds (756, 243, 200, 200);
        driveLevelKnob_->setBounds (963, 243, 200, 200);
        firstResize_ = false;
    }

    // Only the width is used, since the constrainer keeps the ratio. For example, a width of 975
    // gives a scale of 1.5 and an image layer scale of 0.75, and 1.5 is stored for the next
    // editor.
    const float scale = (float) getWidth() / 650.0f;
    processor_.guiScale = scale;
    effectContainer_->setTransform (juce::AffineTransform::scale (0.5f * scale));

    // The strips keep their 650-pixel designs; the top strip covers the settings strip's first row.
    topPanel_->setBounds (0, 0, designWidth, 30);
    topPanel_->setTransform (juce::AffineTransform::scale (scale));
    settingsPanel_->setBounds (0, 29, designWidth, 31);
    settingsPanel_->setTransform (juce::AffineTransform::scale (scale));
    // Puts the top strip above the settings strip where they share row 29. The true argument also
    // asks for keyboard focus.
    topPanel_->toFront (true);

    // An open menu or box is ended, so it does not stay placed for the old size.
    dismissModalComponent();
}

void ZemplarBrosnaQXAudioProcessorEditor::timerCallback()
{
    const int channel = channelIndex();
    // For channel 0 the clean LED shows frame 0 and the drive LED shows frame 1. Any other channel
    // index sets the clean LED from that index and the drive LED to frame 0.
    cleanLed_->setFrameFromValue (channel);
    driveLed_->setFrameFromValue (channel == 0 ? 1 : 0);

    if (processor_.controlsNeedRefresh)
    {
        // Every write here is made without notification, so a refresh never loops back into the
        // parameters through the controls' callbacks.
        onSwitch_->setToggleState (processor_.onBypass->get(), juce::dontSendNotification);
        settingsPanel_->inputKnob->setValue (processor_.inputVol->get(), juce::dontSendNotification);
        settingsPanel_->dryWetKnob->setValue (processor_.dryWet->get(), juce::dontSendNotification);
        channelTypeSwitch_->setToggleState (channel != 0, juce::dontSendNotification);
        cleanLevelKnob_->setValue (processor_.cleanLevel->get(), juce::dontSendNotification);
        driveGainKnob_->setValue (processor_.driveGain->get(), juce::dontSendNotification);
        driveLowKnob_->setValue (processor_.driveLow->get(), juce::dontSendNotification);
        driveHighKnob_->setValue (processor_.driveHigh->get(), juce::dontSendNotification);
        driveLevelKnob_->setValue (processor_.driveLevel->get(), juce::dontSendNotification);

        const int oversamplingIndex = processor_.oversampling->getIndex();

        for (int i = 0; i < (int) settingsPanel_->oversamplingToggles.size(); ++i)
            settingsPanel_->oversamplingToggles[(size_t) i]->button->setToggleState (i == oversamplingIndex,
                                                                                   juce::dontSendNotification);

        // The flag is cleared only after every control has been set.
        processor_.controlsNeedRefresh = false;
    }

    // The meter stays dark while the effect is off, whatever the amp model last measured.
    settingsPanel_->meter->setLevel (processor_.onBypass->get() ? processor_.preamp.inputPeakLevel.load() : 0.0f);

    // The A and B buttons keep their states here: they follow only the editor's opening and clicks.
    if (processor_.programChanged)
    {
        // The current program's index is read from an atomic and then used as an index into
        // programs.
        topPanel_->showRow (processor_.programs[processor_.currentProgram.load()].activeChannel);
        processor_.programChanged = false;
    }

    if (processor_.presetCompareNeeded)
    {
        topPanel_->presetList->updateModifiedMark();
        processor_.presetCompareNeeded = false;
    }
}

void ZemplarBrosnaQXAudioProcessorEditor::actionListenerCallback (const juce::String&)
{
}

void ZemplarBrosnaQXAudioProcessorEditor::loadEditorSettings()
{
    // readEditorSettings always returns a value, so the fields are set even when there is no file.
    const auto settings = readEditorSettings (settingsFile());
    defaultWidth_ = settings.defaultWidth;
    defaultHeight_ = settings.defaultHeight;
    v100Copied_ = settings.v100Copied;
}

ZemplarBrosnaQXAudioProcessorEditor::Settings ZemplarBrosnaQXAudioProcessorEditor::readEditorSettings (const juce::File& file)
{
    // These defaults stand when the file is missing or unreadable.
    Settings settings { designWidth, designHeight, false };

    // Any root tag is accepted.
    const auto root = DocumentScreening::parseFile (file);

    // A null root means the file could not be read or parsed.
    if (root == nullptr)
        return settings;

    // The size is multiplied by the window's scale and converted back to integers, and written
    // back when the editor closes, so it must lie where a window can.
    const auto size = [] (const juce::XmlElement& element, const char* name, int absent, int min, int max)
    {
        // Width and height are clamped on their own. For example, a width of 2000 becomes 1300, a
        // width of 100 becomes 460, and a missing attribute gives the design size.
        return element.hasAttribute (name) ? juce::jlimit (min, max, DocumentReading::leadingInt (element.getStringAttribute (name)))
                                           : absent;
    };

    // Without this child, both sizes keep the design default.
    if (auto* plugin = root->getChildByName ("PluginProperties"))
    {
        settings.defaultWidth = size (*plugin, "defaultWidth", designWidth, minWidth, maxWidth);
        settings.defaultHeight = size (*plugin, "defaultHeight", designHeight, minHeight, maxHeight);
    }

    // Without this child, or its attribute, the mark stays false, so the factory copy is tried
    // again.
    if (auto* presets = root->getChildByName ("PresetProperties"))
        settings.v100Copied = presets->getBoolAttribute ("v100Copied", false);

    return settings;
}

void ZemplarBrosnaQXAudioProcessorEditor::saveEditorSettings()
{
    // The file is replaced whole or not at all: a half-written one would lose the size and
    // the copy mark, and the factory copy would then run again over the user's presets.
    const auto file = settingsFile();
    (void) file.getParentDirectory().createDirectory();

    // Readers accept any root tag, so only the two child elements matter.
    juce::XmlElement root ("tovrikPluginProperty");
    auto* plugin = root.createNewChildElement ("PluginProperties");
    plugin->setAttribute ("defaultWidth", defaultWidth_);
    plugin->setAttribute ("defaultHeight", defaultHeight_);
    root.createNewChildElement ("PresetProperties")->setAttribute ("v100Copied", v100Copied_ ? "true" : "false");

    // The text is built whole in memory first, then handed to AtomicFile::replace.
    const auto text = root.toString().toStdString();
    std::string error;
    (void) AtomicFile::replace (file.getFullPathName().toStdString(), text.data(), text.size(), error);
}

juce::File ZemplarBrosnaQXAudioProcessorEditor::factoryPresetFolder()
{
    // A location shared by all users, unlike the per-user settings file.
    return juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory)
        .getChildFile ("Tovrik")
        .getChildFile ("Default Presets")
        .getChildFile ("ZemplarBrosnaQX");
}

void ZemplarBrosnaQXAudioProcessorEditor::copyFactoryPresets (const juce::File& factoryFolder)
{
    // The new mark lives only in v100Copied_ until saveEditorSettings writes it, at destruction or
    // through "Set current as default".
    v100Copied_ = copyFactoryPresetFolders (factoryFolder, getPresetFolder (true), v100Copied_);
}

bool ZemplarBrosnaQXAudioProcessorEditor::copyFactoryPresetFolders (const juce::File& factoryFolder,
                                                                    const juce::File& userPresetFolder,
                                                                    bool alreadyCopied)
{
    // Once the copy is marked, no folder is read or written.
    if (alreadyCopied)
        return true;

    // Only regular files are copied, links are never followed and the copy is bounded, so a
    // FIFO, a device or a link loop in the factory folder cannot hold the editor up. A file
    // too large to be read as a preset is left out.
    constexpr TreeCopy::Limits limits { 16, DocumentScreening::maxDocumentBytes, 256 * 1024 * 1024, 10000 };
    // Both the version folder and the common folder copy into the same user preset folder under
    // the same limits.
    const auto copy = [&] (const juce::File& folder)
    {
        return TreeCopy::copyRegularFiles (folder.getFullPathName().toStdString(),
                                           userPresetFolder.getFullPathName().toStdString(), limits);
    };

    bool copied = false;
    const auto versionFolder = factoryFolder.getChildFile ("Ver.1.0.0");

    // Once a file has come over, the copy is marked even when another failed (a factory file
    // the user cannot read): copied again, it would write the factory text over the user's edits.
    if (versionFolder.isDirectory())
    {
        const auto outcome = copy (versionFolder);
        // Only when the version folder is missing, or nothing came over and the copy was
        // incomplete, does the mark stay false. In that case the copy is tried again at the next
        // editor.
        copied = outcome.complete || outcome.filesCopied > 0;
    }

    // The common set only fills a user folder that does not exist yet, and is never marked.
    if (! copied && ! userPresetFolder.isDirectory())
    {
        // For example, with no version folder and no user folder, the "All" set is copied and the
        // mark stays false. At later openings the user folder exists, so only the version folder
        // is tried.
        const auto allFolder = factoryFolder.getChildFile ("All");

        if (allFolder.isDirectory())
            (void) copy (allFolder);
    }

    return copied;
}

juce::AudioProcessorEditor* ZemplarBrosnaQXAudioProcessor::createEditor()
{
    // The caller takes ownership of the new editor, as with any JUCE createEditor.
    return new ZemplarBrosnaQXAudioProcessorEditor (*this);
}
