/*
 * Declares a component template that holds one text button flipping its toggle state on each
 * click, painted by a nested look-and-feel derived from the GUI's base one. The button fills the
 * whole component. The component owns both the button and that look-and-feel, and only stores the
 * processor reference.
 */
#pragma once

#include "SharedConstants.h"
#include "TovrikLookAndFeel.h"

#include <memory>

namespace Tovrik
{
namespace Control
{
// A text button that toggles when clicked, drawn as a caption over a thin bar that turns
// orange while the button is on.
template <typename Processor>
class Toggle : public juce::Component
{
public:
    class LookAndFeel : public Tovrik::LookAndFeel
    {
    public:
        juce::Font getTextButtonFont (juce::TextButton&, int) override
        {
            juce::Font font (Fonts::openSansSemiBold);
            font.setHeight (15.0f);
            font.setExtraKerningFactor (0.01f);
            return font;
        }

        void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool) override
        {
            const auto bounds = button.getBounds();
            // The button's bounds are in its parent's coordinates, but resized places it at the
            // origin, so they equal its local area here. The drawing keeps 8 px clear top and
            // bottom, clamped to zero on short buttons.
            const int innerY = bounds.getY() + 8;
            const int innerHeight = juce::jmax (bounds.getHeight() - 16, 0);

            // For a 40 px tall button, innerY is 8 and innerHeight is 24, so the 2 px bar covers y
            // 30 to 32 and the text gets y 8 to 28.
            const juce::Rectangle<float> bar ((float) (bounds.getX() + 1), (float) (innerY + innerHeight - 2),
                                              (float) juce::jmax (bounds.getWidth() - 2, 0), 2.0f);
            g.setColour (button.getToggleState() ? Palette::accentOrange : Palette::grey.darker (1.0f));
            g.fillRoundedRectangle (bar, 0.1f);

            g.setFont (getTextButtonFont (button, button.getHeight()));

            // Hovered text is white, or darker grey while also pressed; otherwise it is grey.
            if (button.isMouseOver (false))
                g.setColour (button.isMouseButtonDown (false) ? Palette::grey.darker (0.5f) : juce::Colours::white);
            else
                g.setColour (Palette::grey);

            g.drawFittedText (button.getButtonText(), bounds.getX(), innerY, bounds.getWidth(),
                              juce::jmax (innerHeight - 4, 0), juce::Justification::centred, 1);
        }
    };

    explicit Toggle (Processor& p)
        : processor (p), button (std::make_unique<juce::TextButton>())
    {
        button->setClickingTogglesState (true);
        button->setLookAndFeel (&lookAndFeel);
        addAndMakeVisible (*button);
    }

    ~Toggle() override
    {
        // The look-and-feel goes before the button does.
        button->setLookAndFeel (nullptr);
    }

    void resized() override
    {
        button->setBounds (getLocalBounds());
    }

    Processor& processor;
    std::unique_ptr<juce::TextButton> button;
    LookAndFeel lookAndFeel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Toggle)
};
} // namespace Control
} // namespace Tovrik
