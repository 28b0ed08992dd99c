#include "ZemplarBrosnaQXAudioProcessor.h"

#include "DocumentReading.h"
#include "DocumentScreening.h"
#include "ParameterIds.h"
#include "ProductInfo.h"
#include "SharedConstants.h"

#include <cmath>

namespace
{
const char* const rootTag = "tovrikPatch";
const char* const propertiesTag = "Properties";
const char* const factoryPresetPath = "Sunny Sky.tbqxp";

juce::AudioParameterFloat* makeKnob (const juce::String& id, const juce::String& name, float defaultValue)
{
    return new juce::AudioParameterFloat (id, name,
                                          juce::NormalisableRange<float> (0.0f, 1.0f, 0.00001f, 1.0f),
                                          defaultValue);
}

bool isValidRow (int row) { return row >= 0 && row < ProgramSlot::numRows; }
} // namespace

// The app plays a guitar from one input on both outputs; the plug-in formats start stereo.
juce::AudioProcessor::BusesProperties ZemplarBrosnaQXAudioProcessor::defaultBuses()
{
    const bool app = juce::PluginHostType::getPluginLoadedAs() == wrapperType_Standalone;
    return BusesProperties()
        .withInput ("Input", app ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo(), true)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

ZemplarBrosnaQXAudioProcessor::ZemplarBrosnaQXAudioProcessor()
    : juce::AudioProcessor (defaultBuses()),
      presetExtension (presetFileExtension)
{
    onBypass = new juce::AudioParameterBool (ParameterIds::onBypass, "onBypass", true);
    addProcessorParameter (onBypass, ParameterIds::onBypass, 0, false, 1.0f);

    inputVol = makeKnob (ParameterIds::inputVol, "inputVol", 0.5f);
    addProcessorParameter (inputVol, ParameterIds::inputVol, 1, false, 0.5f);

    channelType = new juce::AudioParameterChoice (ParameterIds::channelType, "channelType",
                                                  juce::StringArray { "Clean", "Drive" }, 1);
    addProcessorParameter (channelType, ParameterIds::channelType, 1, true, 1.0f);

    cleanLevel = makeKnob (ParameterIds::cleanLevel, "cleanLevel", 0.5f);
    addProcessorParameter (cleanLevel, ParameterIds::cleanLevel, 1, false, 0.5f);

    driveGain = makeKnob (ParameterIds::driveGain, "driveGain", 0.176f);
    addProcessorParameter (driveGain, ParameterIds::driveGain, 1, false, 0.176f);

    driveLow = makeKnob (ParameterIds::driveLow, "driveLow", 0.691f);
    addProcessorParameter (driveLow, ParameterIds::driveLow, 1, false, 0.691f);

    driveHigh = makeKnob (ParameterIds::driveHigh, "driveHigh", 0.213f);
    addProcessorParameter (driveHigh, ParameterIds::driveHigh, 1, false, 0.213f);

    driveLevel = makeKnob (ParameterIds::driveLevel, "driveLevel", 0.333f);
    addProcessorParameter (driveLevel, ParameterIds::driveLevel, 1, false, 0.333f);

    dryWet = makeKnob (ParameterIds::dryWet, "dryWet", 1.0f);
    addProcessorParameter (dryWet, ParameterIds::dryWet, 1, false, 1.0f);

    oversampling = new juce::AudioParameterChoice (ParameterIds::oversampling, "oversampling",
                                                   juce::StringArray { "1 x", "2 x", "4 x", "8 x" }, 0);
    addProcessorParameter (oversampling, ParameterIds::oversampling, 3, true, 0.0f);

    initPrograms();
    prepared = false;

    preamp.setOffline (isNonRealtime());
    preamp.startWorker ([this] { notifyHostFromWorker(); });
}

ZemplarBrosnaQXAudioProcessor::~ZemplarBrosnaQXAudioProcessor()
{
    // Its idle task tells the host through the parameters, which go before the amp model.
    preamp.stopWorker();
    cancelPendingUpdate();
}

void ZemplarBrosnaQXAudioProcessor::addProcessorParameter (juce::AudioProcessorParameter* parameter,
                                                           const juce::String& id, int numSteps,
                                                           bool isChoice, float defaultValue)
{
    addParameter (parameter);

    auto* info = new ParamInfo();
    info->paramIndex = parameter->getParameterIndex();
    info->paramID = id;
    info->numSteps = numSteps;
    info->isChoice = isChoice;
    info->defaultValue = defaultValue;
    paramInfos.add (info);

    parameter->addListener (this);
}

void ZemplarBrosnaQXAudioProcessor::initPrograms()
{
    currentProgram = 0;
    const auto& params = getParameters();

    for (auto& program : programs)
    {
        program.activeChannel = 0;

        for (int row = 0; row < ProgramSlot::numRows; ++row)
        {
            program.presetPath[row] = factoryPresetPath;

            for (int i = 0; i < paramInfos.size(); ++i)
            {
                const auto value = paramInfos[i]->getNormalisedDefault();
                program.values[row][i] = value;
                params[i]->setValue (value);
            }
        }
    }
}

//==============================================================================
const juce::String ZemplarBrosnaQXAudioProcessor::getName() const { return "Zemplar Brosna QX"; }

void ZemplarBrosnaQXAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    blockSize = samplesPerBlock;
    const bool grew = samplesPerBlock > maxBlockSize;

    if (grew)
        maxBlockSize = samplesPerBlock;

    // Whatever a host announces, the model runs at a rate it is made for (see MQXPreamp).
    preamp.setSampleRate ((float) MQXPreamp::usableSampleRate (sampleRate, preamp.getSampleRate()));
    // Sized for the longest block any preparation announced (the amp model bounds it):
    // a block longer than the last announced one is then no reason to allocate.
    preamp.setBlockSize (maxBlockSize, grew);
    pushAllParametersToDsp();
    prepared.store (true, std::memory_order_release);

    workerMayNotify.store (true, std::memory_order_seq_cst);
    // Blocks are about to start: the worker looks for work at its fast rate from now on.
    preamp.wakeWorker();
}

// Waits for a report the worker is making: a host may free its parameters once this returns.
// The flag goes down before the count is read, and the worker counts itself in before it
// reads the flag (both sequentially consistent): either this sees the report and waits, or
// the worker sees the flag and tells nobody. From inside a report (a host releasing from its
// listener) there is nothing to wait for but the caller itself.
void ZemplarBrosnaQXAudioProcessor::releaseResources()
{
    workerMayNotify.store (false, std::memory_order_seq_cst);
    const int own = isNotifyingThread() ? 1 : 0;
    std::unique_lock<std::mutex> lock (releaseMutex);
    workerReportEnded.wait (lock, [this, own] { return workerReports.load (std::memory_order_seq_cst) <= own; });
}

void ZemplarBrosnaQXAudioProcessor::setNonRealtime (bool isNonRealtime) noexcept
{
    juce::AudioProcessor::setNonRealtime (isNonRealtime);
    preamp.setOffline (isNonRealtime);
}

float ZemplarBrosnaQXAudioProcessor::dspValue (int index) const
{
    const auto value = getParameters()[index]->getValue();

    // The switch is heard as it shows: on from 0.5 up.
    if (paramInfos[index]->numSteps == 0)
        return value >= 0.5f ? 1.0f : 0.0f;

    return value;
}

void ZemplarBrosnaQXAudioProcessor::pushAllParametersToDsp()
{
    preamp.reset();

    const auto& params = getParameters();

    for (int i = 0; i < numParams && i < params.size(); ++i)
        preamp.setParameter (i, dspValue (i));

    preamp.applyAllParameters();
    dspSynced = true;
}

void ZemplarBrosnaQXAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const auto ins = getTotalNumInputChannels();
    const auto outs = getTotalNumOutputChannels();
    const auto channels = buffer.getNumChannels();
    const auto n = buffer.getNumSamples();

    for (int ch = ins; ch < outs && ch < channels; ++ch)
        buffer.clear (ch, 0, n);

    if (! prepared.load (std::memory_order_acquire) || channels == 0)
        return;

    if (isSuspended())
    {
        buffer.clear();
        return;
    }

    if (ins <= 1)
    {
        preamp.processBlockMono (buffer.getWritePointer (0), n);

        if (outs >= 2 && channels >= 2)
            buffer.copyFrom (1, 0, buffer, 0, 0, n);
    }
    else if (channels >= 2)
    {
        preamp.processBlockStereo (buffer.getWritePointer (0), buffer.getWritePointer (1), n);
    }
}

bool ZemplarBrosnaQXAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();

    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;

    // The app takes its guitar from one input, however many a JACK patchbay connects.
    if (wrapperType == wrapperType_Standalone)
        return in == juce::AudioChannelSet::mono();

    // A guitar track in a stereo mix: the mono path, heard on both sides. The AAX stem formats
    // stay the matching pairs.
    if (wrapperType != wrapperType_AAX && in == juce::AudioChannelSet::mono()
        && out == juce::AudioChannelSet::stereo())
        return true;

    return in == out;
}

double ZemplarBrosnaQXAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool ZemplarBrosnaQXAudioProcessor::acceptsMidi() const { return false; }
bool ZemplarBrosnaQXAudioProcessor::producesMidi() const { return false; }
bool ZemplarBrosnaQXAudioProcessor::isMidiEffect() const { return false; }

// createEditor is defined with the editor, in the GUI library.
bool ZemplarBrosnaQXAudioProcessor::hasEditor() const { return true; }

//==============================================================================
int ZemplarBrosnaQXAudioProcessor::getNumPrograms() { return numPrograms; }
int ZemplarBrosnaQXAudioProcessor::getCurrentProgram() { return currentProgram; }

void ZemplarBrosnaQXAudioProcessor::setCurrentProgram (int index)
{
    if (index < 0 || index >= numPrograms)
        return;

    currentProgram = index;
    dspSynced = false;

    auto& program = programs[index];
    const int row = program.activeChannel;

    for (int i = 0; i < numParams && i < paramInfos.size(); ++i)
        applyProgramValue (i, program.values[isValidRow (row) ? row : 0][i]);

    if (prepared)
        requestDspPush();

    controlsNeedRefresh = true;
    programChanged = true;
    presetCompareNeeded = true;
    programChangeToReport.store (true, std::memory_order_release);
}

const juce::String ZemplarBrosnaQXAudioProcessor::getProgramName (int index)
{
    if (index < 0 || index >= numPrograms)
        return {};

    const std::lock_guard<std::recursive_mutex> lock (stateMutex);
    const auto& program = programs[index];
    const int row = program.activeChannel;

    // Hosts list the programs by name (LV2 presets, the VST3 program list): the number tells
    // apart programs that hold the same preset.
    return juce::String (index + 1).paddedLeft ('0', 2) + " "
           + juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                 .getChildFile ("Tovrik")
                 .getChildFile ("Presets")
                 .getChildFile ("ZemplarBrosnaQX")
                 .getChildFile (program.presetPath[isValidRow (row) ? row : 0])
                 .getFileNameWithoutExtension();
}

void ZemplarBrosnaQXAudioProcessor::changeProgramName (int, const juce::String&) {}

//==============================================================================
void ZemplarBrosnaQXAudioProcessor::parameterValueChanged (int parameterIndex, float newValue)
{
    if (parameterIndex < 0 || parameterIndex >= paramInfos.size())
        return;

    // Our own report of a program change to the host: row and amp model have the value.
    if (isNotifyingThread())
        return;

    if (std::isnan (newValue))
    {
        // Not a value: the parameter goes back to what the row holds, and nothing else changes.
        getParameters()[parameterIndex]->setValue (getProgramValue (parameterIndex));
        return;
    }

    storeParameterValue (parameterIndex, newValue);
    presetCompareNeeded = true;
}

void ZemplarBrosnaQXAudioProcessor::parameterGestureChanged (int, bool) {}

void ZemplarBrosnaQXAudioProcessor::storeParameterValue (int index, float value)
{
    auto& program = programs[currentProgram.load()];
    const int row = program.activeChannel;

    // A row only ever holds a value that a parameter can take, and the switch as it shows.
    program.values[isValidRow (row) ? row : 0][index] = paramInfos[index]->numSteps == 0
                                                            ? dspValue (index)
                                                            : DocumentReading::clampUnit (value);
    controlsNeedRefresh = true;

    preamp.setParameter (index, dspValue (index));

    if (dspSynced)
        preamp.commitParameter (index);
}

// A program's value as the listener would take it, without telling anyone yet: what the
// parameter moved by is told to the host from the worker.
void ZemplarBrosnaQXAudioProcessor::applyProgramValue (int index, float value)
{
    auto* parameter = getParameters()[index];
    const float before = parameter->getValue();
    parameter->setValue (value);
    storeParameterValue (index, value);

    if (parameter->getValue() != before)
        hostNotifications.fetch_or (1u << index, std::memory_order_acq_rel);
}

void ZemplarBrosnaQXAudioProcessor::requestDspPush()
{
    preamp.requestPush();
    dspSynced = true;
}

// Tells the host, the editor's attachments and every other listener of the parameters that a
// program change moved; our own listener ignores it. On the amp model's worker after a
// program change, which may come on the audio thread. A document load (state, preset,
// program state) reads and allocates, so it never runs in real time: it tells them itself
// before it returns. An LV2 host learns a value only from the output of a block, and a report
// left to the worker's next poll misses the blocks a host runs right after the load.
void ZemplarBrosnaQXAudioProcessor::notifyHostOfMovedParameters()
{
    askToReportProgramChange();

    if (hostNotifications.load (std::memory_order_acquire) != 0)
        tellListenersOfMovedParameters();

    // The worker may have taken some of what the load moved while it loaded: its report ends
    // before the load returns (unless the load comes from inside that report).
    const int own = isNotifyingThread() ? 1 : 0;
    std::unique_lock<std::mutex> lock (releaseMutex);
    workerReportEnded.wait (lock, [this, own] { return workerReports.load (std::memory_order_seq_cst) <= own; });
}

// Between a release and the next preparation what was moved waits for the preparation.
void ZemplarBrosnaQXAudioProcessor::notifyHostFromWorker()
{
    askToReportProgramChange();

    if (hostNotifications.load (std::memory_order_acquire) == 0)
        return;

    workerReports.fetch_add (1, std::memory_order_seq_cst);

    if (workerMayNotify.load (std::memory_order_seq_cst))
        tellListenersOfMovedParameters();

    {
        const std::lock_guard<std::mutex> lock (releaseMutex);
        workerReports.fetch_sub (1, std::memory_order_seq_cst);
    }
    workerReportEnded.notify_all();
}

// Takes each moved bit once, so that two threads telling at once never tell the same move
// twice. The thread's place in notifyingThreads marks its echoes; a fifth thread at once
// waits for a place.
void ZemplarBrosnaQXAudioProcessor::tellListenersOfMovedParameters()
{
    const auto self = std::this_thread::get_id();
    int place = -1;

    while (place < 0)
    {
        for (int i = 0; i < maxNotifyingThreads && place < 0; ++i)
        {
            auto expected = std::thread::id();
            if (notifyingThreads[i].compare_exchange_strong (expected, self, std::memory_order_acq_rel))
                place = i;
        }

        if (place < 0)
            std::this_thread::yield();
    }

    const uint32_t moved = hostNotifications.exchange (0, std::memory_order_acq_rel);
    const auto& params = getParameters();

    for (int i = 0; i < params.size() && i < 32; ++i)
        if ((moved & (1u << i)) != 0)
            params[i]->sendValueChangedMessageToListeners (params[i]->getValue());

    notifyingThreads[place].store (std::thread::id(), std::memory_order_release);
}

bool ZemplarBrosnaQXAudioProcessor::isNotifyingThread() const
{
    const auto self = std::this_thread::get_id();

    for (const auto& thread : notifyingThreads)
        if (thread.load (std::memory_order_acquire) == self)
            return true;

    return false;
}

// Posting to the message thread allocates and locks: never on the audio thread.
void ZemplarBrosnaQXAudioProcessor::askToReportProgramChange()
{
    if (programChangeToReport.load (std::memory_order_acquire) && programChangeToReport.exchange (false))
        triggerAsyncUpdate();
}

// On the message thread, with the program's values in the parameters.
void ZemplarBrosnaQXAudioProcessor::handleAsyncUpdate()
{
    updateHostDisplay (ChangeDetails().withProgramChanged (true));
}

void ZemplarBrosnaQXAudioProcessor::setParameterValue (int index, float value)
{
    if (index >= 0 && index < paramInfos.size())
        getParameters()[index]->setValueNotifyingHost (value);
}

float ZemplarBrosnaQXAudioProcessor::getProgramValue (int index) const
{
    if (index < 0 || index >= paramInfos.size())
        return 0.0f;

    const auto& program = programs[currentProgram.load()];
    const int row = program.activeChannel;
    return program.values[isValidRow (row) ? row : 0][index];
}

void ZemplarBrosnaQXAudioProcessor::syncDspIfPrepared()
{
    if (prepared)
        requestDspPush();
}

//==============================================================================
// Writing the document

juce::XmlElement ZemplarBrosnaQXAudioProcessor::createDocumentRoot() const
{
    juce::XmlElement root (rootTag);
    root.setAttribute ("version", "1.0");

    auto* deviceName = new juce::XmlElement ("DeviceName");
    deviceName->addTextElement ("Zemplar Brosna QX");
    root.addChildElement (deviceName);
    return root;
}

juce::XmlElement* ZemplarBrosnaQXAudioProcessor::createPropertiesElement() const
{
    auto* properties = new juce::XmlElement (propertiesTag);
    properties->setAttribute ("deviceProductID", ProductInfo::productIdentifier);
    properties->setAttribute ("deviceVersion", "1.0.0");
    properties->setAttribute ("presetVersion", "1.0");
    return properties;
}

void ZemplarBrosnaQXAudioProcessor::writeValueElement (juce::XmlElement& parent, int program, int row,
                                                       int paramIndex, int numSteps, bool isChoice) const
{
    const float value = programs[program].values[row][paramIndex];
    auto* element = new juce::XmlElement ("Value");
    element->setAttribute ("property", paramInfos[paramIndex]->paramID);

    if (numSteps == 0)
    {
        element->setAttribute ("type", "boolean");
        element->addTextElement (value > 0.0f ? "true" : "false");
    }
    else if (isChoice)
    {
        element->setAttribute ("type", "number");
        element->addTextElement (juce::String (juce::roundToInt ((float) numSteps * value)));
    }
    else
    {
        element->setAttribute ("type", "number");
        element->addTextElement (juce::String (value, 5));
    }

    parent.addChildElement (element);
}

void ZemplarBrosnaQXAudioProcessor::writeRowValues (juce::XmlElement& parent, int program, int row) const
{
    for (auto* info : paramInfos)
        writeValueElement (parent, program, row, info->paramIndex, info->numSteps, info->isChoice);
}

juce::XmlElement ZemplarBrosnaQXAudioProcessor::buildStateXml (bool presetForm)
{
    const std::lock_guard<std::recursive_mutex> lock (stateMutex);
    auto root = createDocumentRoot();
    auto* properties = createPropertiesElement();

    if (presetForm)
    {
        const int program = currentProgram;
        const int row = programs[program].activeChannel;
        writeRowValues (*properties, program, isValidRow (row) ? row : 0);
        root.addChildElement (properties);
        return root;
    }

    properties->setAttribute ("activePreset", getCurrentProgram());

    for (int p = 0; p < numPrograms; ++p)
    {
        auto* preset = new juce::XmlElement ("Preset");
        preset->setAttribute ("preset", p);
        preset->setAttribute ("activeChannel", programs[p].activeChannel.load());

        for (int r = 0; r < ProgramSlot::numRows; ++r)
        {
            auto* channel = new juce::XmlElement ("Channel");
            channel->setAttribute ("channel", r);
            channel->setAttribute ("presetPath", programs[p].presetPath[r]);
            writeRowValues (*channel, p, r);
            preset->addChildElement (channel);
        }

        properties->addChildElement (preset);
    }

    root.addChildElement (properties);

    auto* view = new juce::XmlElement (SectionNames::MISCELLANEOUS);
    view->setAttribute (IDs::id, SectionNames::VIEW);
    view->setAttribute (IDs::value, settingsVisible ? 1 : 0);
    root.addChildElement (view);

    auto* scale = new juce::XmlElement (SectionNames::MISCELLANEOUS);
    scale->setAttribute (IDs::id, SectionNames::SCALE);
    scale->setAttribute (IDs::value, (double) guiScale.load());
    root.addChildElement (scale);

    return root;
}

juce::XmlElement ZemplarBrosnaQXAudioProcessor::buildProgramXml()
{
    const std::lock_guard<std::recursive_mutex> lock (stateMutex);
    auto root = createDocumentRoot();
    auto* properties = createPropertiesElement();

    const int p = currentProgram;
    properties->setAttribute ("activeChannel", programs[p].activeChannel.load());

    for (int r = 0; r < ProgramSlot::numRows; ++r)
    {
        auto* channel = new juce::XmlElement ("Channel");
        channel->setAttribute ("channel", r);
        channel->setAttribute ("presetPath", programs[p].presetPath[r]);
        writeRowValues (*channel, p, r);
        properties->addChildElement (channel);
    }

    root.addChildElement (properties);
    return root;
}

//==============================================================================
// Reading the document

float ZemplarBrosnaQXAudioProcessor::readValueElement (const juce::XmlElement& element, const ParamInfo& info,
                                                       bool choiceCorrection) const
{
    const auto text = element.getAllSubText();

    if (info.numSteps == 0)
        return text.trim() == "true" ? 1.0f : 0.0f;

    const auto number = DocumentReading::readNumber (text);

    if (info.isChoice && choiceCorrection)
        return DocumentReading::clampUnit (number / (info.numSteps + 0.000001));

    return DocumentReading::clampUnit (number / info.numSteps);
}

void ZemplarBrosnaQXAudioProcessor::applyValueElements (const juce::XmlElement* first)
{
    for (auto* e = first; e != nullptr; e = e->getNextElement())
    {
        const auto id = DocumentReading::attributeAt (*e, 0);

        for (auto* info : paramInfos)
            if (info->paramID == id)
            {
                applyProgramValue (info->paramIndex, readValueElement (*e, *info, true));
                presetCompareNeeded = true;
            }
    }
}

void ZemplarBrosnaQXAudioProcessor::storeValueElements (const juce::XmlElement* first, int program, int row)
{
    if (program < 0 || program >= numPrograms || ! isValidRow (row))
        return;

    for (auto* e = first; e != nullptr; e = e->getNextElement())
    {
        const auto id = DocumentReading::attributeAt (*e, 0);

        for (auto* info : paramInfos)
            if (info->paramID == id)
                programs[program].values[row][info->paramIndex] = readValueElement (*e, *info, true);
    }
}

int ZemplarBrosnaQXAudioProcessor::loadStateXml (const juce::XmlElement* xml, bool presetForm)
{
    if (xml == nullptr)
        return loadNothing;

    const int result = loadDocument (*xml, presetForm);
    notifyHostOfMovedParameters();
    // The push the load asked for is done now, not at the worker's next idle look.
    preamp.wakeWorker();
    return result;
}

int ZemplarBrosnaQXAudioProcessor::loadDocument (const juce::XmlElement& xml, bool presetForm)
{
    const std::lock_guard<std::recursive_mutex> lock (stateMutex);
    return presetForm ? loadPresetForm (xml) : loadFullForm (xml);
}

juce::String ZemplarBrosnaQXAudioProcessor::getPresetPath (int program, int row) const
{
    if (program < 0 || program >= numPrograms || ! isValidRow (row))
        return {};

    const std::lock_guard<std::recursive_mutex> lock (stateMutex);
    return programs[program].presetPath[row];
}

void ZemplarBrosnaQXAudioProcessor::setPresetPath (int program, int row, const juce::String& path)
{
    if (program < 0 || program >= numPrograms || ! isValidRow (row))
        return;

    const std::lock_guard<std::recursive_mutex> lock (stateMutex);
    programs[program].presetPath[row] = path;
}

int ZemplarBrosnaQXAudioProcessor::loadPresetForm (const juce::XmlElement& xml)
{
    if (! xml.hasTagName (rootTag))
        return loadNothing;

    const auto* properties = xml.getChildByName (propertiesTag);

    if (properties == nullptr)
        return loadNothing;

    if (DocumentReading::attributeAt (*properties, 0) != ProductInfo::productIdentifier)
        return loadOtherProduct;

    dspSynced = false;
    applyValueElements (properties->getFirstChildElement());

    if (prepared)
        requestDspPush();

    return DocumentReading::readNumber (DocumentReading::attributeAt (*properties, 2)) > 1.0
               ? loadNewerPreset
               : loadPresetApplied;
}

int ZemplarBrosnaQXAudioProcessor::loadFullForm (const juce::XmlElement& xml)
{
    using DocumentReading::attributeAt;
    using DocumentReading::leadingInt;

    if (! xml.hasTagName (rootTag))
        return loadFullProcessed;

    int selectedProgram = 0;
    int selectedRow = 0;

    for (auto* properties = xml.getChildByName (propertiesTag); properties != nullptr;
         properties = properties->getNextElementWithTagName (propertiesTag))
    {
        const int activePreset = leadingInt (attributeAt (*properties, 3));
        int p = 0;

        // Programs and rows beyond the table have no place and are skipped.
        for (auto* presetElement = properties->getFirstChildElement();
             presetElement != nullptr && p < numPrograms;
             presetElement = presetElement->getNextElement(), ++p)
        {
            const int activeChannel = leadingInt (attributeAt (*presetElement, 1));
            programs[p].activeChannel = isValidRow (activeChannel) ? activeChannel : 0;

            int r = 0;

            for (auto* channelElement = presetElement->getFirstChildElement();
                 channelElement != nullptr && r < ProgramSlot::numRows;
                 channelElement = channelElement->getNextElement(), ++r)
            {
                programs[p].presetPath[r] = attributeAt (*channelElement, 1);

                if (activePreset == p && activeChannel == r)
                {
                    selectedProgram = p;
                    selectedRow = r;
                }

                storeValueElements (channelElement->getFirstChildElement(), p, r);
            }
        }
    }

    if (auto* view = xml.getChildByAttribute (IDs::id, SectionNames::VIEW))
        settingsVisible = view->getBoolAttribute (IDs::value, false);

    if (auto* scale = xml.getChildByAttribute (IDs::id, SectionNames::SCALE))
    {
        // The editor sizes itself from this; keep it a finite, modest number.
        const auto s = DocumentReading::readNumber (scale->getStringAttribute (IDs::value));
        guiScale = std::isfinite (s) ? (float) juce::jlimit (0.0, 10.0, s) : 0.0f;
    }

    currentProgram = selectedProgram;
    programs[selectedProgram].activeChannel = selectedRow;
    setCurrentProgram (currentProgram);
    return loadFullProcessed;
}

void ZemplarBrosnaQXAudioProcessor::loadProgramForm (const juce::XmlElement* xml)
{
    if (xml == nullptr || ! xml->hasTagName (rootTag))
        return;

    auto& program = programs[currentProgram.load()];
    const int p = currentProgram;
    int r = 0;

    for (auto* properties = xml->getChildByName (propertiesTag); properties != nullptr;
         properties = properties->getNextElementWithTagName (propertiesTag))
    {
        const int activeChannel = DocumentReading::leadingInt (DocumentReading::attributeAt (*properties, 3));
        program.activeChannel = isValidRow (activeChannel) ? activeChannel : 0;

        for (auto* channelElement = properties->getFirstChildElement();
             channelElement != nullptr && r < ProgramSlot::numRows;
             channelElement = channelElement->getNextElement(), ++r)
        {
            program.presetPath[r] = DocumentReading::attributeAt (*channelElement, 1);
            storeValueElements (channelElement->getFirstChildElement(), p, r);
        }
    }

    setCurrentProgram (currentProgram);
}

bool ZemplarBrosnaQXAudioProcessor::isPresetModified (const juce::XmlElement* xml) const
{
    if (xml == nullptr || ! xml->hasTagName (rootTag))
        return false;

    const auto& program = programs[currentProgram.load()];
    const int activeRow = program.activeChannel;
    const int row = isValidRow (activeRow) ? activeRow : 0;

    for (auto* properties = xml->getChildByName (propertiesTag); properties != nullptr;
         properties = properties->getNextElementWithTagName (propertiesTag))
    {
        for (auto* e = properties->getFirstChildElement(); e != nullptr; e = e->getNextElement())
        {
            const auto id = DocumentReading::attributeAt (*e, 0);
            const ParamInfo* info = nullptr;

            for (auto* candidate : paramInfos)
                if (candidate->paramID == id)
                {
                    info = candidate;
                    break;
                }

            if (info == nullptr)
                continue;

            float current = program.values[row][info->paramIndex];

            if (info->numSteps == 0)
                current = current > 0.0f ? 1.0f : 0.0f;

            const float stored = readValueElement (*e, *info, false);

            if (std::abs (current - stored) >= 0.00001f)
                return true;
        }
    }

    return false;
}

//==============================================================================
void ZemplarBrosnaQXAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    copyXmlToBinary (buildStateXml (false), destData);
}

void ZemplarBrosnaQXAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto xml = DocumentScreening::parseBinaryChunk (data, sizeInBytes);

    {
        const std::lock_guard<std::recursive_mutex> lock (stateMutex);
        lastStateXml = std::move (xml);

        if (lastStateXml != nullptr)
            loadFullForm (*lastStateXml);
    }

    notifyHostOfMovedParameters();
}

void ZemplarBrosnaQXAudioProcessor::getCurrentProgramStateInformation (juce::MemoryBlock& destData)
{
    copyXmlToBinary (buildProgramXml(), destData);
}

void ZemplarBrosnaQXAudioProcessor::setCurrentProgramStateInformation (const void* data, int sizeInBytes)
{
    auto xml = DocumentScreening::parseBinaryChunk (data, sizeInBytes);

    {
        const std::lock_guard<std::recursive_mutex> lock (stateMutex);
        lastStateXml = std::move (xml);
        loadProgramForm (lastStateXml.get());
    }

    notifyHostOfMovedParameters();
    preamp.wakeWorker();
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ZemplarBrosnaQXAudioProcessor();
}
