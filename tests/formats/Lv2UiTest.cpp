// The bundle's editor as an LV2 UI, driven as an X11 host drives it: the library's entry points
// called directly (no lilv or suil), the UI embedded in a parent window of the test's own on
// the test's virtual display, fed with port events and run by idle calls on this thread.
#include "Lv2Ports.h"
#include "ReferenceImages.h"

#include <juce_graphics/juce_graphics.h>

#include <lv2/core/lv2.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

// The controls' defaults in port units, as the bundle's descriptions give them.
constexpr float defaults[Lv2Ports::numParameters] = { 1.0f, 0.5f, 1.0f, 0.5f, 0.176f, 0.691f, 0.213f, 0.333f, 1.0f, 0.0f };

LV2_URID mapUri (LV2_URID_Map_Handle handle, const char* uri)
{
    auto& uris = *static_cast<std::vector<std::string>*> (handle);

    for (size_t i = 0; i < uris.size(); ++i)
        if (uris[i] == uri)
            return (LV2_URID) i + 1;

    uris.emplace_back (uri);
    return (LV2_URID) uris.size();
}

// What the screen shows of a window.
juce::Image screenshot (Display* display, Window window)
{
    XWindowAttributes attributes {};

    if (XGetWindowAttributes (display, window, &attributes) == 0)
        return {};

    int left = 0, top = 0;
    Window child;
    XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &left, &top, &child);
    auto* x = XGetImage (display, DefaultRootWindow (display), left, top, (unsigned) attributes.width,
                         (unsigned) attributes.height, AllPlanes, ZPixmap);

    if (x == nullptr)
        return {};

    juce::Image image (juce::Image::RGB, attributes.width, attributes.height, false);

    for (int y = 0; y < attributes.height; ++y)
        for (int px = 0; px < attributes.width; ++px)
        {
            const auto p = XGetPixel (x, px, y);
            image.setPixelAt (px, y, juce::Colour ((juce::uint8) ((p >> 16) & 0xff), (juce::uint8) ((p >> 8) & 0xff),
                                                   (juce::uint8) (p & 0xff)));
        }

    XDestroyImage (x);
    return image;
}

long differingPixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return -1;

    long differing = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            differing += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;

    return differing;
}

// A host of the test's own: the plug-in instance (stereo at index 0, mono at 1) with its ports,
// and the UI in a parent window.
class UiHost
{
public:
    explicit UiHost (uint32_t pluginIndex)
    {
        map.handle = &uris;
        map.map = mapUri;
        library = dlopen ((std::string (ZBQX_LV2_BUNDLE) + "/ZemplarBrosnaQX.so").c_str(), RTLD_NOW | RTLD_LOCAL);

        if (library == nullptr)
            return;

        using PluginEntry = const LV2_Descriptor* (*) (uint32_t);
        using UiEntry = const LV2UI_Descriptor* (*) (uint32_t);
        auto pluginEntry = reinterpret_cast<PluginEntry> (dlsym (library, "lv2_descriptor"));
        auto uiEntry = reinterpret_cast<UiEntry> (dlsym (library, "lv2ui_descriptor"));
        pluginDescriptor = pluginEntry != nullptr ? pluginEntry (pluginIndex) : nullptr;
        uiDescriptor = uiEntry != nullptr ? uiEntry (0) : nullptr;

        if (pluginDescriptor == nullptr || uiDescriptor == nullptr)
            return;

        const LV2_Feature mapFeature { LV2_URID__map, &map };
        const LV2_Feature* pluginFeatures[] = { &mapFeature, nullptr };
        plugin = pluginDescriptor->instantiate (pluginDescriptor, sampleRate, ZBQX_LV2_BUNDLE, pluginFeatures);

        if (plugin == nullptr)
            return;

        const bool mono = pluginIndex == 1;
        const int numPorts = mono ? Lv2Ports::numMonoPorts : Lv2Ports::numStereoPorts;
        const int numAudio = mono ? 2 : 4;
        std::copy (std::begin (defaults), std::end (defaults), controls);
        audio.assign ((size_t) numAudio, std::vector<float> (blockSize, 0.0f));

        for (int port = 0; port < numPorts; ++port)
        {
            if (port < Lv2Ports::numParameters)
                pluginDescriptor->connect_port (plugin, (uint32_t) port, &controls[port]);
            else if (port == Lv2Ports::enabled)
                pluginDescriptor->connect_port (plugin, (uint32_t) port, &enabled);
            else if (port < Lv2Ports::firstAudio + numAudio)
                pluginDescriptor->connect_port (plugin, (uint32_t) port, audio[(size_t) (port - Lv2Ports::firstAudio)].data());
            else
                pluginDescriptor->connect_port (plugin, (uint32_t) port, &freeWheeling);
        }

        pluginDescriptor->activate (plugin);
        display = XOpenDisplay (nullptr);
    }

    ~UiHost()
    {
        closeUi();

        if (parent != 0)
            XDestroyWindow (display, parent);

        if (display != nullptr)
            XCloseDisplay (display);

        if (plugin != nullptr)
        {
            pluginDescriptor->deactivate (plugin);
            pluginDescriptor->cleanup (plugin);
        }

        if (library != nullptr)
            dlclose (library);
    }

    bool pluginReady() const { return plugin != nullptr && display != nullptr; }
    const LV2UI_Descriptor& uiEntry() const { return *uiDescriptor; }

    // Shows the UI as a host does: a parent window, the features, then every port's value.
    bool openUi (const char* pluginUri)
    {
        if (parent != 0)
            XDestroyWindow (display, parent);

        parent = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1000, 800, 0, 0, 0);
        XMapWindow (display, parent);
        XSync (display, False);

        resize.handle = this;
        resize.ui_resize = [] (LV2UI_Feature_Handle self, int width, int height)
        {
            auto& host = *static_cast<UiHost*> (self);
            host.requestedSizes.emplace_back (width, height);
            XResizeWindow (host.display, host.parent, (unsigned) width, (unsigned) height);
            return 0;
        };

        const LV2_Feature mapFeature { LV2_URID__map, &map };
        const LV2_Feature instanceFeature { LV2_INSTANCE_ACCESS_URI, plugin };
        const LV2_Feature parentFeature { LV2_UI__parent, reinterpret_cast<void*> (parent) };
        const LV2_Feature resizeFeature { LV2_UI__resize, &resize };
        const LV2_Feature* features[] = { &mapFeature, &instanceFeature, &parentFeature, &resizeFeature, nullptr };

        ui = uiDescriptor->instantiate (uiDescriptor, pluginUri, ZBQX_LV2_BUNDLE,
                                        [] (LV2UI_Controller self, uint32_t port, uint32_t size, uint32_t protocol, const void* data)
                                        {
                                            if (protocol == 0 && size == sizeof (float))
                                                static_cast<UiHost*> (self)->written.emplace_back (port, *static_cast<const float*> (data));
                                        },
                                        this, &widget, features);

        if (ui == nullptr)
            return false;

        idleInterface = static_cast<const LV2UI_Idle_Interface*> (uiDescriptor->extension_data (LV2_UI__idleInterface));

        for (uint32_t port = 0; port < (uint32_t) Lv2Ports::numParameters; ++port)
            sendPortEvent (port, controls[port]);

        return idleInterface != nullptr;
    }

    void closeUi()
    {
        if (ui != nullptr)
            uiDescriptor->cleanup (ui);

        ui = nullptr;
    }

    void sendPortEvent (uint32_t port, float value) { uiDescriptor->port_event (ui, port, sizeof (float), 0, &value); }

    // The host's loop: an idle call and a block, until the condition holds or the time is up.
    bool runUntil (const std::function<bool()>& condition, int milliseconds = 20000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

        for (;;)
        {
            if (ui != nullptr)
                idleInterface->idle (ui);

            pluginDescriptor->run (plugin, blockSize);
            XSync (display, False);

            if (condition())
                return true;

            if (juce::Time::getMillisecondCounter() > end)
                return false;

            juce::Thread::sleep (20);
        }
    }

    // A click as the user gives it, at a point of the UI's window.
    void click (int x, int y)
    {
        for (const auto type : { ButtonPress, ButtonRelease })
        {
            XEvent event {};
            event.xbutton.type = type;
            event.xbutton.display = display;
            event.xbutton.window = (Window) widget;
            event.xbutton.root = DefaultRootWindow (display);
            event.xbutton.x = x;
            event.xbutton.y = y;
            event.xbutton.same_screen = True;
            event.xbutton.button = Button1;
            event.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
            event.xbutton.time = CurrentTime;
            XSendEvent (display, (Window) widget, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
            XFlush (display);
            runUntil ([] { return true; });
        }
    }

    juce::Image shot() { return screenshot (display, (Window) widget); }

    // The child windows of the parent.
    std::vector<Window> childrenOfParent()
    {
        Window root, parentOfParent, *children = nullptr;
        unsigned int count = 0;
        std::vector<Window> result;

        if (XQueryTree (display, parent, &root, &parentOfParent, &children, &count) != 0)
            result.assign (children, children + count);

        if (children != nullptr)
            XFree (children);

        return result;
    }

    Display* display = nullptr;
    Window parent = 0;
    LV2UI_Widget widget = nullptr;
    float controls[Lv2Ports::numParameters] {};
    std::vector<std::pair<uint32_t, float>> written;
    std::vector<std::pair<int, int>> requestedSizes;

private:
    std::vector<std::string> uris;
    LV2_URID_Map map {};
    void* library = nullptr;
    const LV2_Descriptor* pluginDescriptor = nullptr;
    const LV2UI_Descriptor* uiDescriptor = nullptr;
    LV2_Handle plugin = nullptr;
    LV2UI_Handle ui = nullptr;
    const LV2UI_Idle_Interface* idleInterface = nullptr;
    LV2UI_Resize resize {};
    float enabled = 1.0f, freeWheeling = 0.0f;
    std::vector<std::vector<float>> audio;
};

struct PluginCase
{
    const char* name;
    uint32_t index;
    const char* uri;
};

const PluginCase pluginCases[] = {
    { "Stereo", 0, ZBQX_LV2_URI },
    { "Mono", 1, ZBQX_LV2_URI "#mono" },
};

void PrintTo (const PluginCase& pluginCase, std::ostream* out) { *out << pluginCase.name; }

class Lv2Ui : public testing::TestWithParam<PluginCase> {};
} // namespace

TEST_P (Lv2Ui, ShowsTheEditorInTheHostsWindowFollowsPortEventsAndWritesTheUsersChanges)
{
    // The editor at its design size: no size saved from an earlier session.
    juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile ("Tovrik/Settings/ZemplarBrosnaQX.setting").deleteFile();

    UiHost host (GetParam().index);
    ASSERT_TRUE (host.pluginReady());
    EXPECT_STREQ (host.uiEntry().URI, ZBQX_LV2_URI "#ui");
    ASSERT_TRUE (host.openUi (GetParam().uri));
    ASSERT_NE (host.widget, nullptr);

    // The editor is the parent's one child, at its size, and asked the host for that size.
    const auto children = host.childrenOfParent();
    ASSERT_EQ (children.size(), 1u);
    EXPECT_EQ (children[0], (Window) host.widget);
    ASSERT_FALSE (host.requestedSizes.empty());
    EXPECT_EQ (host.requestedSizes.back(), std::make_pair (650, 530));

    // It draws the editor as every other format shows it.
    juce::Image shown;
    EXPECT_TRUE (host.runUntil ([&]
    {
        shown = host.shot();
        return shown.getWidth() == 650 && GuiTest::References::matchesReference (shown, "editor-650x530");
    })) << "the editor did not appear in the host's window";
    const auto atDefaults = shown.createCopy();
    EXPECT_TRUE (host.written.empty()) << "the UI wrote a port the user did not touch";

    // The host's value of a knob is shown, and not written back; its old value shows again.
    // The drive gain knob is at (172, 121, 100, 100) in the design.
    const juce::Rectangle<int> driveGainKnob (172, 121, 100, 100);
    const uint32_t driveGainPort = Lv2Ports::firstParameter + 4;
    host.sendPortEvent (driveGainPort, 0.9f);
    EXPECT_TRUE (host.runUntil ([&]
    {
        return differingPixels (host.shot().getClippedImage (driveGainKnob), atDefaults.getClippedImage (driveGainKnob)) > 500;
    })) << "the editor did not show the host's value";
    host.sendPortEvent (driveGainPort, defaults[4]);
    EXPECT_TRUE (host.runUntil ([&] { return GuiTest::References::matchesReference (host.shot(), "editor-650x530"); }))
        << "the editor did not show the host's value again";
    EXPECT_TRUE (host.written.empty());

    // A click on the footswitch turns the effect off: the UI writes the control's new value.
    // The footswitch is at (456, 312, 78, 112) in the design.
    host.click (495, 368);
    const auto onBypassWritten = [&]
    {
        for (const auto& [port, value] : host.written)
            if (port == (uint32_t) Lv2Ports::firstParameter && value == 0.0f)
                return true;

        return false;
    };
    EXPECT_TRUE (host.runUntil (onBypassWritten)) << "the footswitch's change did not reach the host";

    for (const auto& [port, value] : host.written)
        EXPECT_EQ (port, (uint32_t) Lv2Ports::firstParameter) << "a port the user did not touch was written";

    // The UI goes with its window, and the parent is left empty.
    host.closeUi();
    XSync (host.display, False);
    EXPECT_TRUE (host.childrenOfParent().empty());

    // Shown again, as a host reopens an editor: the framework starts afresh with it.
    ASSERT_TRUE (host.openUi (GetParam().uri));
    EXPECT_TRUE (host.runUntil ([&] { return GuiTest::References::matchesReference (host.shot(), "editor-650x530"); }))
        << "the editor did not appear again";
}

INSTANTIATE_TEST_SUITE_P (Formats, Lv2Ui, testing::ValuesIn (pluginCases),
                          [] (const auto& info) { return std::string (info.param.name); });
