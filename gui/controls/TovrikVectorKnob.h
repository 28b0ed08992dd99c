#pragma once

#include "TovrikLookAndFeel.h"

namespace Tovrik
{
// A rotary knob drawn with vectors: a ring of ten arcs whose brightness follows the value, a
// disc that lights up under the mouse, and a pointer.
class Knob : public juce::Slider
{
public:
    class LookAndFeel : public Tovrik::LookAndFeel
    {
    public:
        // Label made by the text-box factory.
        class SliderLabelComp : public juce::Label
        {
        public:
            SliderLabelComp();

            void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}

        protected:
            juce::TextEditor* createEditorComponent() override;
        };

        void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                               float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
        juce::Label* createSliderTextBox (juce::Slider&) override;

        // Keeps the disc lit while a drag goes on outside the knob.
        bool dragging = false;
        // Ring brightest at the bottom of the range instead of the top.
        bool reversed = false;
    };

    Knob();
    ~Knob() override;

    void mouseDrag (const juce::MouseEvent&) override;

    LookAndFeel lookAndFeel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};
} // namespace Tovrik
