// The editor as the bundle's LV2 UI (an X11 UI): the product's editor around the plug-in
// instance the host gives through instance-access, in the host's parent window. The host owns
// the control ports: what the editor changes goes to it through write_function, and the values
// it reports through port_event are what the editor shows. Everything here runs on the host's
// UI thread, which becomes the framework's message thread while a UI is open; the host's idle
// calls run the framework's events, so no thread of ours polls and an instance whose UI is
// closed has no message loop and no display.
#include "Lv2Plugin.h"
#include "Lv2Ports.h"
#include "Lv2Uris.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>

namespace juce
{
// One step of the framework's Linux message loop (juce_linux_Messaging.cpp).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
const void* findFeature (const LV2_Feature* const* features, const char* uri)
{
    for (auto* const* f = features; f != nullptr && *f != nullptr; ++f)
        if (std::strcmp ((*f)->URI, uri) == 0)
            return (*f)->data;

    return nullptr;
}

// The framework's message loop, run by the host's idle calls on the thread that shows the UIs.
// The first open UI starts the framework on that thread; the last one to close shuts it down,
// display connection included.
class HostDrivenMessageLoop
{
public:
    // Runs what is due now (timers, repaints, X events) and returns: the host calls again.
    // A bound, so that a UI that keeps posting cannot hold the host's thread.
    void runPendingEvents()
    {
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();

        for (int i = 0; i < maxEventsPerIdle; ++i)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                return;
    }

private:
    static constexpr int maxEventsPerIdle = 1000;
    juce::ScopedJuceInitialiser_GUI framework;
};

class Lv2Ui : private juce::AudioProcessorListener,
              private juce::ComponentListener
{
public:
    Lv2Ui (ZemplarBrosnaQXAudioProcessor& p, LV2UI_Write_Function write, LV2UI_Controller c,
           void* parent, const LV2UI_Resize* resize)
        : processor (p), writeFunction (write), controller (c), hostResize (resize)
    {
        for (auto& value : hostValues)
            value = std::numeric_limits<float>::quiet_NaN();

        editor.reset (processor.createEditorIfNeeded());

        if (editor == nullptr)
            return;

        editor->setOpaque (true);
        editor->addToDesktop (0, parent);
        editor->setVisible (true);
        editor->addComponentListener (this);
        processor.addListener (this);
        tellHostTheSize();
    }

    ~Lv2Ui() override
    {
        if (editor == nullptr)
            return;

        processor.removeListener (this);
        editor->removeComponentListener (this);
        editor->removeFromDesktop();
        editor = nullptr;
    }

    bool isShowing() const { return editor != nullptr; }
    LV2UI_Widget widget() const { return editor != nullptr ? (LV2UI_Widget) editor->getWindowHandle() : nullptr; }

    // The host's value of a control port. The instance applies it at its next block; until
    // then, or while the host runs no blocks, the editor shows it from the parameter.
    void portEvent (uint32_t port, uint32_t size, uint32_t format, const void* data)
    {
        const auto index = (int) port - Lv2Ports::firstParameter;

        if (index < 0 || index >= Lv2Ports::numParameters || format != 0 || size != sizeof (float) || data == nullptr)
            return;

        const auto value = *static_cast<const float*> (data);

        if (std::isnan (value))
            return;

        hostValues[index] = value;
        auto* parameter = processor.getParameters()[index];

        // Without a notification: the value is the host's already, so nothing goes back.
        if (Lv2Plugin::toPortValue (index, parameter->getValue()) != value)
            parameter->setValue (Lv2Plugin::toNormalised (index, value));

        processor.controlsNeedRefresh = true;
    }

    void idle()
    {
        loop->runPendingEvents();
        sendChangesToHost();
    }

    void resizeFromHost (int width, int height)
    {
        if (editor == nullptr)
            return;

        const juce::ScopedValueSetter<bool> fromHost (resizingFromHost, true);
        editor->setBoundsConstrained (editor->getBounds().withSize (width, height));
    }

private:
    // Parameters that the editor, a program change or a load moved (set from any thread) go to
    // the host here, on its UI thread, when they differ from what the host holds.
    void sendChangesToHost()
    {
        const auto moved = changed.exchange (0, std::memory_order_acq_rel);

        for (int i = 0; i < Lv2Ports::numParameters; ++i)
        {
            if ((moved & (1u << i)) == 0)
                continue;

            const auto value = Lv2Plugin::toPortValue (i, processor.getParameters()[i]->getValue());

            if (value == hostValues[i])
                continue;

            hostValues[i] = value;
            writeFunction (controller, (uint32_t) (Lv2Ports::firstParameter + i), sizeof (float), 0, &value);
        }
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        if (index >= 0 && index < Lv2Ports::numParameters)
            changed.fetch_or (1u << index, std::memory_order_acq_rel);
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override
    {
        changed.fetch_or ((1u << Lv2Ports::numParameters) - 1u, std::memory_order_acq_rel);
    }

    void componentMovedOrResized (juce::Component&, bool, bool wasResized) override
    {
        if (wasResized && ! resizingFromHost)
            tellHostTheSize();
    }

    void tellHostTheSize()
    {
        if (hostResize != nullptr && hostResize->ui_resize != nullptr)
            hostResize->ui_resize (hostResize->handle, editor->getWidth(), editor->getHeight());
    }

    juce::SharedResourcePointer<HostDrivenMessageLoop> loop;
    ZemplarBrosnaQXAudioProcessor& processor;
    const LV2UI_Write_Function writeFunction;
    const LV2UI_Controller controller;
    const LV2UI_Resize* const hostResize;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    // The control values the host holds as far as this UI knows, in port units (NaN: unknown).
    float hostValues[Lv2Ports::numParameters] {};
    std::atomic<uint32_t> changed { 0 };
    bool resizingFromHost = false;
};

Lv2Ui& uiOf (LV2UI_Handle handle) { return *static_cast<Lv2Ui*> (handle); }

LV2UI_Handle instantiate (const LV2UI_Descriptor*, const char* pluginUri, const char*, LV2UI_Write_Function write,
                          LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features)
{
    auto* plugin = static_cast<Lv2Plugin*> (const_cast<void*> (findFeature (features, LV2_INSTANCE_ACCESS_URI)));

    if (plugin == nullptr || write == nullptr || widget == nullptr || pluginUri == nullptr
        || (std::strcmp (pluginUri, Lv2Uris::stereoPlugin) != 0 && std::strcmp (pluginUri, Lv2Uris::monoPlugin) != 0))
        return nullptr;

    // A host's process is the host's: nothing thrown here may end it.
    try
    {
        auto ui = std::make_unique<Lv2Ui> (plugin->getProcessor(), write, controller,
                                           const_cast<void*> (findFeature (features, LV2_UI__parent)),
                                           static_cast<const LV2UI_Resize*> (findFeature (features, LV2_UI__resize)));

        if (! ui->isShowing())
            return nullptr;

        *widget = ui->widget();
        return ui.release();
    }
    catch (...)
    {
        return nullptr;
    }
}

void cleanup (LV2UI_Handle handle) { delete &uiOf (handle); }

void portEvent (LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* data)
{
    uiOf (handle).portEvent (port, size, format, data);
}

int idle (LV2UI_Handle handle)
{
    uiOf (handle).idle();
    return 0;
}

int resize (LV2UI_Feature_Handle handle, int width, int height)
{
    uiOf (handle).resizeFromHost (width, height);
    return 0;
}

const LV2UI_Idle_Interface idleInterface { idle };
const LV2UI_Resize resizeInterface { nullptr, resize };

const void* extensionData (const char* uri)
{
    if (std::strcmp (uri, LV2_UI__idleInterface) == 0)
        return &idleInterface;

    if (std::strcmp (uri, LV2_UI__resize) == 0)
        return &resizeInterface;

    return nullptr;
}

const LV2UI_Descriptor descriptor { Lv2Uris::ui, instantiate, cleanup, portEvent, extensionData };
} // namespace

extern "C" __attribute__ ((visibility ("default"))) const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{
    return index == 0 ? &descriptor : nullptr;
}
