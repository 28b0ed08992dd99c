/*
 * Draws a rotary slider as vectors through a look-and-feel that the knob owns. The constructor
 * fixes the range to 0..1 and installs that look-and-feel. mouseDrag and onDragEnd set and clear
 * its dragging flag, and drawRotarySlider reads that flag and the reversed flag on every repaint.
 */
#include "TovrikVectorKnob.h"

#include "SharedConstants.h"

namespace Tovrik
{
namespace
{
// Half the angle, in radians as addCentredArc takes it, that each of the ten ring arcs covers on
// either side of its centre.
constexpr float arcHalfWidth = 0.1989675f;
constexpr float dimRingAlpha = 0.333f;
constexpr float ringThickness = 2.5f;
constexpr float pointerWidth = 2.5f;
} // namespace

Knob::LookAndFeel::SliderLabelComp::SliderLabelComp()
    : juce::Label ({}, {})
{
}

juce::TextEditor* Knob::LookAndFeel::SliderLabelComp::createEditorComponent()
{
    auto* editor = juce::Label::createEditorComponent();
    editor->setInputRestrictions (6, signedDecimalCharacters);
    return editor;
}

void Knob::LookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    // Keeps 6 pixels between the disc and the shorter half-side; e.g. a 60x40 area gives r = 14
    // and a ring radius of 18.
    const float r = (float) (juce::jmin (height / 2, width / 2) - 6);
    const float cx = (float) x + 0.5f * (float) width;
    const float cy = (float) y + 0.5f * (float) height;
    const float ringRadius = r + 4.0f;
    const float angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);

    juce::Path ring;

    for (int i = 0; i < 10; ++i)
    {
        // Centres step by pi/6 from -3pi/4 (i = 0) to +3pi/4 (i = 9), measured clockwise from
        // twelve o'clock, which leaves the gap at the bottom.
        const float centreAngle = (float) i * juce::MathConstants<float>::pi / 6.0f
                                  - 3.0f * juce::MathConstants<float>::pi / 4.0f;
        ring.addCentredArc (cx, cy, ringRadius, ringRadius, centreAngle, -arcHalfWidth, arcHalfWidth, true);
    }

    const float v = (float) slider.getValue();
    // Reads the slider's value rather than sliderPos, so it relies on the constructor's 0..1
    // range: normally 0 gives 0.333 and 1 gives 1.0, and reversed swaps the two ends.
    const float alpha = reversed ? 1.0f + (dimRingAlpha - 1.0f) * v
                                 : dimRingAlpha + (1.0f - dimRingAlpha) * v;
    g.setColour (Palette::grey.withAlpha (alpha));
    g.strokePath (ring, juce::PathStrokeType (ringThickness));

    g.setColour (dragging || slider.isMouseOver (false) ? juce::Colours::white : Palette::grey);
    g.fillEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r);

    juce::Path pointer;
    // Builds a bar from the centre up to the disc's edge; rotating by angle and then translating
    // puts its base at the centre.
    pointer.addRectangle (-0.5f * pointerWidth, -r, pointerWidth, r);
    g.setColour (juce::Colour (0xff000000));
    g.fillPath (pointer, juce::AffineTransform::rotation (angle).translated (cx, cy));
}

juce::Label* Knob::LookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    const bool isBar = slider.getSliderStyle() == juce::Slider::LinearBar
                       || slider.getSliderStyle() == juce::Slider::LinearBarVertical;
    auto* label = new SliderLabelComp();

    label->setJustificationType (juce::Justification::centred);
    label->setKeyboardType (juce::TextInputTarget::decimalKeyboard);

    label->setColour (juce::Label::textColourId, slider.findColour (juce::Slider::textBoxTextColourId));
    // Bar styles keep the label see-through and draw the editor background at 0.7 alpha; other
    // styles use the slider's colours unchanged.
    label->setColour (juce::Label::backgroundColourId,
                      isBar ? juce::Colours::transparentBlack : slider.findColour (juce::Slider::textBoxBackgroundColourId));
    label->setColour (juce::Label::outlineColourId, slider.findColour (juce::Slider::textBoxOutlineColourId));
    label->setColour (juce::TextEditor::textColourId, slider.findColour (juce::Slider::textBoxTextColourId));
    label->setColour (juce::TextEditor::backgroundColourId,
                      slider.findColour (juce::Slider::textBoxBackgroundColourId).withAlpha (isBar ? 0.7f : 1.0f));
    label->setColour (juce::TextEditor::outlineColourId, slider.findColour (juce::Slider::textBoxOutlineColourId));
    label->setColour (juce::TextEditor::highlightColourId, slider.findColour (juce::Slider::textBoxHighlightColourId));

    return label;
}

Knob::Knob()
{
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    setRange (0.0, 1.0, 0.001);
    setLookAndFeel (&lookAndFeel);
    // Nothing marks the start of a drag: mouseDrag sets the flag on every drag event, and this
    // clears it so the disc goes back to lighting only on hover.
    onDragEnd = [this] { lookAndFeel.dragging = false; };
}

Knob::~Knob()
{
    // Detaches the member look-and-feel while it still exists, because members are destroyed only
    // after this body runs.
    setLookAndFeel (nullptr);
}

void Knob::mouseDrag (const juce::MouseEvent& e)
{
    juce::Slider::mouseDrag (e);
    lookAndFeel.dragging = true;
}
} // namespace Tovrik
