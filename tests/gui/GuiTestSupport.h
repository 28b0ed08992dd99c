#pragma once

// Helpers for headless GUI tests: the framework's GUI side kept alive per test, components
// rendered into images, pixel checks, synthetic filmstrips, the message loop pumped, modal
// components found, and the mouse moved over a component through its desktop peer.

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace GuiTest
{
// Holds the framework's GUI side (message manager, desktop) for the test's lifetime.
class Fixture : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juceGui;
};

// Paints the component and its children into a cleared ARGB image of its size.
inline juce::Image render (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
    return image;
}

// Paints into an image first filled with a background colour.
inline juce::Image renderOn (juce::Component& component, juce::Colour background)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
    juce::Graphics g (image);
    g.fillAll (background);
    component.paintEntireComponent (g, true);
    return image;
}

// An image of the given size painted by a function (for look-and-feel operations called directly).
inline juce::Image paintInto (int width, int height, const std::function<void (juce::Graphics&)>& paint,
                              juce::Colour background = juce::Colours::transparentBlack)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (background);
    paint (g);
    return image;
}

inline juce::Colour pixel (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y); }

// Channel-wise comparison with a tolerance for resampling and premultiplication round-off.
inline bool near (juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return std::abs ((int) a.getRed() - (int) b.getRed()) <= tolerance
        && std::abs ((int) a.getGreen() - (int) b.getGreen()) <= tolerance
        && std::abs ((int) a.getBlue() - (int) b.getBlue()) <= tolerance
        && std::abs ((int) a.getAlpha() - (int) b.getAlpha()) <= tolerance;
}

inline int countPixels (const juce::Image& image, const std::function<bool (juce::Colour)>& predicate)
{
    int count = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (predicate (image.getPixelAt (x, y)))
                ++count;

    return count;
}

// The smallest rectangle holding every pixel that satisfies the predicate (empty when none does).
inline juce::Rectangle<int> boundsOfPixels (const juce::Image& image, const std::function<bool (juce::Colour)>& predicate)
{
    int left = image.getWidth(), top = image.getHeight(), right = -1, bottom = -1;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (predicate (image.getPixelAt (x, y)))
            {
                left = juce::jmin (left, x);
                top = juce::jmin (top, y);
                right = juce::jmax (right, x);
                bottom = juce::jmax (bottom, y);
            }

    return right < 0 ? juce::Rectangle<int>() : juce::Rectangle<int> (left, top, right - left + 1, bottom - top + 1);
}

inline bool isOpaque (juce::Colour c) { return c.getAlpha() == 255; }
inline bool isVisible (juce::Colour c) { return c.getAlpha() > 0; }

// Distinct opaque colours, one per frame index, for synthetic filmstrips.
inline juce::Colour frameColour (int index)
{
    return juce::Colour ((juce::uint8) (40 + (index * 2) % 200), (juce::uint8) (250 - (index * 37) % 200),
                         (juce::uint8) ((index * 91) % 256));
}

// The frame index whose colour the pixel shows, or -1.
inline int frameIndexOf (juce::Colour c, int frameCount)
{
    for (int i = 0; i < frameCount; ++i)
        if (near (c, frameColour (i), 1))
            return i;

    return -1;
}

// A vertical filmstrip whose frames are solid frameColour (i); extraRows rows of another colour
// are added at the bottom.
inline juce::Image solidFilmstrip (int frameCount, int frameWidth, int frameHeight, int extraRows = 0)
{
    juce::Image image (juce::Image::ARGB, frameWidth, frameHeight * frameCount + extraRows, true);
    juce::Graphics g (image);

    for (int i = 0; i < frameCount; ++i)
    {
        g.setColour (frameColour (i));
        g.fillRect (0, i * frameHeight, frameWidth, frameHeight);
    }

    g.setColour (juce::Colours::magenta);
    g.fillRect (0, frameHeight * frameCount, frameWidth, extraRows);
    return image;
}

// The frame a component shows at its centre.
inline int shownFrame (juce::Component& component, int frameCount)
{
    const auto image = render (component);
    return frameIndexOf (pixel (image, image.getWidth() / 2, image.getHeight() / 2), frameCount);
}

// Runs the message loop for a while, so async calls, modal callbacks and repaints happen.
inline void pumpMessages (int milliseconds = 50)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Pumps until the condition holds or the time runs out; returns the condition.
inline bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 3000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition() && juce::Time::getMillisecondCounter() < end)
        pumpMessages (10);

    return condition();
}

template <typename ComponentType>
ComponentType* currentModal()
{
    return dynamic_cast<ComponentType*> (juce::Component::getCurrentlyModalComponent (0));
}

// The first descendant of the given type whose predicate holds.
template <typename ComponentType>
ComponentType* findChild (juce::Component& parent, const std::function<bool (ComponentType&)>& predicate = {})
{
    for (auto* child : parent.getChildren())
    {
        if (auto* typed = dynamic_cast<ComponentType*> (child))
            if (! predicate || predicate (*typed))
                return typed;

        if (auto* found = findChild<ComponentType> (*child, predicate))
            return found;
    }

    return nullptr;
}

// Puts a component on the (virtual) desktop so mouse events can reach it through its peer.
// The component is taken off the desktop again when this goes.
class OnDesktop
{
public:
    explicit OnDesktop (juce::Component& c) : component (c)
    {
        component.setTopLeftPosition (100, 100);
        component.addToDesktop (0);
        component.setVisible (true);
    }

    ~OnDesktop() { component.removeFromDesktop(); }

    // Moves the main mouse to a point of the component (its own coordinates).
    void moveMouseTo (juce::Point<float> position)
    {
        send (position, {});
    }

    void pressMouseAt (juce::Point<float> position)
    {
        send (position, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    }

    void releaseMouseAt (juce::Point<float> position)
    {
        send (position, {});
    }

    // A click with the alt key held: press and release, both with the modifier.
    void altClickAt (juce::Point<float> position)
    {
        send (position, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier));
        send (position, juce::ModifierKeys (juce::ModifierKeys::altModifier));
        juce::ModifierKeys::currentModifiers = {};
    }

    // Moves the mouse well outside the component.
    void moveMouseAway()
    {
        send ({ -1000.0f, -1000.0f }, {});
    }

private:
    void send (juce::Point<float> position, juce::ModifierKeys buttons)
    {
        auto* peer = component.getPeer();
        ASSERT_NE (peer, nullptr);
        // The framework reads the pointer's screen position as well as the event's.
        juce::Desktop::setMousePosition (component.localPointToGlobal (position).roundToInt());
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys::currentModifiers.withoutMouseButtons().withFlags (buttons.getRawFlags());
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, buttons,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
    }

    juce::Component& component;
};
} // namespace GuiTest
