/*
 * Builds the About box's content at the editor's GUI scale. The constructor sets up the logo strip
 * and the credit scroller and sizes the component from the scale. resized then multiplies each
 * design length by the scale, lays out seven areas into rows and places the two children. paint
 * and its helpers draw the texts into those areas with the same scaled lengths. A press on the
 * content itself dismisses the current modal window.
 */
#pragma once

#include "AboutDialogWindow.h"
#include "Artwork.h"
#include "ProductInfo.h"
#include "SharedConstants.h"
#include "TovrikAnimationScrollingString.h"
#include "TovrikAnimationStrip.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace Tovrik::Zemplar::About
{
// The About box's content: the animated logo (a press opens the maker's web site), the product
// name, its version, the format credits, the legal lines and the scrolling developer credits.
// Every length follows the editor's GUI scale. A press anywhere but on the logo and the credits
// closes the box.
template <typename Editor>
class Content : public juce::Component
{
public:
    Content (Editor& owner, bool showLibraryCreditLine)
        : editor (owner),
          showLibraryCredit (showLibraryCreditLine)
    {
        // Starts the scaled lengths at the design lengths, so m() reads valid entries even before
        // the first layout.
        metrics = baseMetrics;

        const auto logo = Artwork::logoStrip();
        strip = std::make_unique<Animation::Strip> (imageFromMemory (logo.data, (int) logo.size), logoFrameHeight);
        addAndMakeVisible (*strip);
        strip->setLinkUrl (ProductInfo::websiteUrl);

        // The scroller gets the address of creditNames, not a copy, so that list must outlive this
        // component.
        scroller = std::make_unique<Animation::ScrollingString> (&creditNames);
        scroller->setFont (juce::Font (Fonts::openSansRegular));
        addAndMakeVisible (*scroller);

        const float s = guiScale();
        // The design size is 460 by 350, truncated: at scale 1.5 the box is 690 by 525.
        setSize ((int) (460.0f * s), (int) (350.0f * s));
    }

    // The layout areas, in this order: logo, title, version, legal lines, format credits,
    // credits heading, scrolling credits.
    const juce::Array<juce::Rectangle<int>>& getRows() const { return rows; }

    void resized() override
    {
        const float s = guiScale();

        // Rescaled on every layout, so a scale changed since construction is picked up; paint uses
        // the lengths of the last layout.
        for (int i = 0; i < baseMetrics.size(); ++i)
            metrics.set (i, baseMetrics[i] * s);

        const int margin = (int) m (4);
        const int x = margin, y = margin;
        const int w = juce::jmax (0, getWidth() - 2 * margin);
        const int h = juce::jmax (0, getHeight() - 2 * margin);

        const int topHeight = h / 2;
        const int bottomHeight = h - topHeight;
        const int bottomY = y + topHeight;
        const int leftWidth = juce::jmin (w, (int) ((float) w * 0.444f));

        // At scale 1 the box is 460 by 350: the margin is 24, so w is 412 and h is 302, topHeight
        // is 151 and leftWidth is 182, giving a logo 131 square at 49, 34. jmax keeps the side at
        // zero when the top half is smaller than two m(5).
        const int logoSide = juce::jmax (0, (int) ((float) topHeight - 2.0f * m (5)));
        const juce::Rectangle<int> logo (x + (leftWidth - logoSide) / 2, y + (topHeight - logoSide) / 2, logoSide, logoSide);

        juce::Rectangle<int> right (x + leftWidth, y, w - leftWidth, topHeight);
        const auto title = right.removeFromTop ((int) m (6));
        right.removeFromTop ((int) m (7));
        // Matches drawLabelAndValue: a label of m(7), a gap of m(9) and a value box of m(10), 41
        // tall at scale 1.
        const auto version = right.removeFromTop ((int) (m (9) + m (7) + m (10)));

        juce::Rectangle<int> bottom (x, bottomY, w, bottomHeight);
        const auto legal = bottom.removeFromBottom ((int) (2.0f * m (8)));
        bottom.removeFromBottom ((int) m (9));
        // Four lines of m(8): three format credits and the optional library credit; legal above
        // holds the two legal lines.
        const auto formats = bottom.removeFromBottom ((int) (4.0f * m (8)));
        const auto heading = bottom.removeFromTop ((int) m (7));
        const int gap = (int) (2.0f * m (9));
        // Starts a gap below the heading and stops a gap above the format credits; at scale 1 the
        // remaining 58 leave the credits 38 tall at y 201.
        const juce::Rectangle<int> credits (x, bottomY + heading.getHeight() + gap, w,
                                            juce::jmax (0, bottom.getHeight() - 2 * gap));

        rows = { logo, title, version, legal, formats, heading, credits };

        strip->setBounds (logo);
        scroller->setBounds (credits);
        scroller->setTextScale (s);
    }

    void paint (juce::Graphics& g) override
    {
        g.setColour (Palette::accentOrange);
        g.drawRect (getLocalBounds().toFloat().reduced (m (3)), m (1));

        g.setFont (juce::Font (Fonts::openSansBold).withHeight (m (6)));
        g.drawFittedText (ProductInfo::displayName.toUpperCase(), rows[1], juce::Justification::centred, 1, 1.0f);

        drawLabelAndValue (g, rows[2], ProductInfo::versionLabel, ProductInfo::version);
        drawThirdPartyCredits (g);
        drawLegalLines (g);

        g.setFont (juce::Font (Fonts::openSansRegular).withHeight (m (7)));
        g.setColour (Palette::grey);
        g.drawText (developedByText, rows[5], juce::Justification::centred, true);
    }

    void mouseDown (const juce::MouseEvent&) override
    {
        DialogWindow::dismissCurrentModal();
    }

private:
    static constexpr int logoFrameHeight = 240;

    float guiScale() const { return editor.processor_.guiScale; }
    float m (int index) const { return metrics[index]; }

    // area is a copy, so taking the label, gap and box off its top leaves rows unchanged.
    void drawLabelAndValue (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& label,
                            const juce::String& value) const
    {
        g.setFont (juce::Font (Fonts::openSansRegular).withHeight (m (7)));
        g.setColour (Palette::grey);
        g.drawText (label, area.removeFromTop ((int) m (7)), juce::Justification::centredLeft, true);

        area.removeFromTop ((int) m (9));
        const auto box = area.removeFromTop ((int) m (10)).toFloat();
        g.setColour (Palette::grey.withAlpha (0.15f));
        g.fillRoundedRectangle (box, m (11));

        g.setFont (juce::Font (Fonts::openSansSemiBold).withHeight (m (7)));
        g.setColour (juce::Colours::white);
        g.drawText (value, box, juce::Justification::centred, true);
    }

    void drawThirdPartyCredits (juce::Graphics& g) const
    {
        g.setFont (juce::Font (Fonts::openSansRegular).withHeight (m (8)));
        g.setColour (Palette::grey.brighter (0.2f));

        // The plug-in formats' owners are credited whatever the host.
        juce::StringArray lines { ProductInfo::formatCredits[1], ProductInfo::formatCredits[3],
                                  ProductInfo::formatCredits[6] };

        if (showLibraryCredit)
            lines.add (ProductInfo::libraryCredit);

        auto area = rows[4];

        // Each line takes m(8) off the top; without the library credit the last of the four slots
        // stays empty.
        for (const auto& line : lines)
            g.drawText (line, area.removeFromTop ((int) m (8)), juce::Justification::centred, true);
    }

    void drawLegalLines (juce::Graphics& g) const
    {
        g.setFont (juce::Font (Fonts::openSansRegular).withHeight (m (8)));
        g.setColour (Palette::grey.darker (0.4f));

        auto area = rows[3];

        for (const auto& line : { ProductInfo::ownershipLine, ProductInfo::trademarkLine })
            g.drawText (line, area.removeFromTop ((int) m (8)), juce::Justification::centred, true);
    }

    Editor& editor;
    // Empty until the first layout; juce::Array returns an empty rectangle for an index out of
    // range, so a paint before it draws nothing in those areas.
    juce::Array<juce::Rectangle<int>> rows;
    std::unique_ptr<Animation::Strip> strip;
    std::unique_ptr<Animation::ScrollingString> scroller;
    // Design lengths; entries 0 and 2 are not used by the layout.
    const juce::Array<float> baseMetrics { 3.14159274f, 4.0f, 2.0f, 10.0f, 24.0f, 10.0f, 24.0f, 16.0f, 12.0f, 5.0f, 20.0f, 1.5f };
    juce::Array<float> metrics;
    const bool showLibraryCredit;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Content)
};
} // namespace Tovrik::Zemplar::About
