/*
 * Checks the alert helpers. Each opens an AlertWindow modally and returns at once; the callback
 * later receives 1 for yes, and 0 for any other way of closing, including Escape and an outside
 * exitModalState(0). An answer is a function applied to the open alert: a click on a button found
 * by its text, a key, or an end to the modal state. The fixture's answer applies one, pumps
 * messages until the callback has fired and the alert has gone, and returns what the callback
 * received. recorder is called for each box because it clears the previous result.
 */
#include "AlertBoxes.h"
#include "GuiTestSupport.h"

#include <optional>

namespace
{
using Answer = std::function<void (juce::AlertWindow&)>;

// Returns the child TextButton with exactly this text, or null when none matches, which callers
// assert.
juce::TextButton* buttonOf (juce::AlertWindow& alert, const juce::String& text)
{
    return GuiTest::findChild<juce::TextButton> (alert, [&] (juce::TextButton& b) { return b.getButtonText() == text; });
}

Answer click (const char* text)
{
    // Captures the pointer to a string literal, which lasts for the whole program, so the answer
    // can run later.
    return [text] (juce::AlertWindow& alert)
    {
        auto* button = buttonOf (alert, text);
        ASSERT_NE (button, nullptr) << text;
        button->triggerClick();
    };
}

// The returned function sends the key straight to the alert, so no focus or peer is needed.
Answer key (juce::KeyPress keyPress)
{
    // Through the component interface, as a key event reaches it.
    return [keyPress] (juce::AlertWindow& alert) { static_cast<juce::Component&> (alert).keyPressed (keyPress); };
}

Answer dismiss()
{
    // Ends the modal state with 0, as when the box is closed from outside rather than answered.
    return [] (juce::AlertWindow& alert) { alert.exitModalState (0); };
}

class AlertBoxes : public GuiTest::Fixture
{
protected:
    // Answers the open alert and returns what its callback received.
    std::optional<int> answer (const Answer& how)
    {
        // EXPECT rather than ASSERT, because this helper returns a value; a missing alert then
        // gives nullopt.
        auto* alert = GuiTest::currentModal<juce::AlertWindow>();
        EXPECT_NE (alert, nullptr);

        if (alert == nullptr)
            return std::nullopt;

        how (*alert);
        // Waits for both the callback and the alert's removal, so the next case starts with no
        // alert open.
        GuiTest::pumpUntil ([this] { return result.has_value() && GuiTest::currentModal<juce::AlertWindow>() == nullptr; });
        return result;
    }

    std::function<void (int)> recorder()
    {
        // Clearing here lets a case tell a missing answer from the previous case's answer.
        result.reset();
        return [this] (int r) { result = r; };
    }

    // Set only by the lambda that recorder returns, which captures this fixture.
    std::optional<int> result;
};
} // namespace

TEST_F (AlertBoxes, OneButtonBoxAnswersZeroHoweverItIsClosed)
{
    const std::pair<const char*, Answer> ways[] { { "OK", click ("OK") },
                                                  { "Return", key (juce::KeyPress (juce::KeyPress::returnKey)) },
                                                  { "Escape", key (juce::KeyPress (juce::KeyPress::escapeKey)) },
                                                  { "dismissed", dismiss() } };

    for (const auto& [name, how] : ways)
    {
        SCOPED_TRACE (name);
        Tovrik::showMessageBox ("Title", "Message", nullptr, recorder(), juce::MessageBoxIconType::InfoIcon);

        auto* alert = GuiTest::currentModal<juce::AlertWindow>();
        ASSERT_NE (alert, nullptr);
        EXPECT_EQ (alert->getNumButtons(), 1);
        EXPECT_FALSE (result.has_value()); // the call returned before any answer

        // nullopt, meaning the callback never ran, fails this comparison just as a wrong value
        // would.
        EXPECT_EQ (answer (how), std::optional<int> (0));
    }
}

TEST_F (AlertBoxes, YesNoBoxAnswersOneForYesAndZeroForNoOrDismissal)
{
    const std::tuple<const char*, Answer, int> ways[] {
        { "YES", click ("YES"), 1 },
        { "NO", click ("NO"), 0 },
        { "Return", key (juce::KeyPress (juce::KeyPress::returnKey)), 1 },
        { "Escape", key (juce::KeyPress (juce::KeyPress::escapeKey)), 0 },
        { "y", key (juce::KeyPress ('y')), 1 },
        { "n", key (juce::KeyPress ('n')), 0 },
        { "dismissed", dismiss(), 0 },
    };

    for (const auto& [name, how, expected] : ways)
    {
        SCOPED_TRACE (name);
        // Return and y answer as YES; Escape, n and dismissal answer as NO.
        Tovrik::showYesNoBox ("Title", "Question", nullptr, recorder());

        auto* alert = GuiTest::currentModal<juce::AlertWindow>();
        ASSERT_NE (alert, nullptr);
        ASSERT_EQ (alert->getNumButtons(), 2);
        EXPECT_NE (buttonOf (*alert, "YES"), nullptr);
        EXPECT_NE (buttonOf (*alert, "NO"), nullptr);

        EXPECT_EQ (answer (how), std::optional<int> (expected));
    }
}

TEST_F (AlertBoxes, AnEmptyCallbackClosesQuietly)
{
    // This helper takes no callback argument, and its title and text are fixed.
    Tovrik::showManualNotFoundAlert (nullptr);
    auto* alert = GuiTest::currentModal<juce::AlertWindow>();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "Zemplar Brosna QX");
    EXPECT_EQ (alert->getDescription(), "Zemplar Brosna QX. User Manual not found");

    click ("OK") (*alert);
    EXPECT_TRUE (GuiTest::pumpUntil ([] { return GuiTest::currentModal<juce::AlertWindow>() == nullptr; }));

    // An empty std::function in place of a callback: the box must still open, and close with
    // nothing to call.
    Tovrik::showYesNoBox ("Title", "Question", nullptr, {});
    ASSERT_NE (GuiTest::currentModal<juce::AlertWindow>(), nullptr);
    dismiss() (*GuiTest::currentModal<juce::AlertWindow>());
    EXPECT_TRUE (GuiTest::pumpUntil ([] { return GuiTest::currentModal<juce::AlertWindow>() == nullptr; }));
}

TEST_F (AlertBoxes, PresetQuestionsCarryThePresetNameAndTheirTexts)
{
    // Title and text are compared exactly as built, with the preset name first and the file's path
    // on its own line.
    Tovrik::showOverwriteQuestion ("My Tone", juce::File ("/presets/My Tone.tbqxp"), nullptr, recorder());
    auto* alert = GuiTest::currentModal<juce::AlertWindow>();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "My Tone is already exist.");
    EXPECT_EQ (alert->getDescription(),
               "My Tone is already exist.. Are you sure you want to overwrite this preset?\n/presets/My Tone.tbqxp");
    EXPECT_EQ (alert->getNumButtons(), 2);
    EXPECT_EQ (answer (click ("YES")), std::optional<int> (1));

    // Leading and trailing spaces in the name are kept as given, in both the title and the start
    // of the text.
    Tovrik::showNewerVersionAlert ("  Odd name ", nullptr, recorder());
    alert = GuiTest::currentModal<juce::AlertWindow>();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "  Odd name ");
    EXPECT_EQ (alert->getNumButtons(), 1);
    const auto description = alert->getDescription();
    EXPECT_TRUE (description.startsWith ("  Odd name . was made using a newer version of Zemplar Brosna QX\n"
                                         "To use this preset correctly, please install the newest version from: \n"
                                         "https://"))
        << description;
    EXPECT_TRUE (description.contains ("example.com"));
    EXPECT_EQ (answer (dismiss()), std::optional<int> (0));
}

TEST_F (AlertBoxes, EachKindShowsItsIcon)
{
    using Icon = juce::MessageBoxIconType;
    // Each kind is opened with an empty callback and closed by dismissal, so only its icon type is
    // checked.
    const std::tuple<const char*, std::function<void()>, Icon> kinds[] {
        { "message, info", [] { Tovrik::showMessageBox ("T", "M", nullptr, {}, Icon::InfoIcon); }, Icon::InfoIcon },
        { "message, warning", [] { Tovrik::showMessageBox ("T", "M", nullptr, {}, Icon::WarningIcon); }, Icon::WarningIcon },
        { "yes/no", [] { Tovrik::showYesNoBox ("T", "Q", nullptr, {}); }, Icon::QuestionIcon },
        { "newer version", [] { Tovrik::showNewerVersionAlert ("P", nullptr, {}); }, Icon::WarningIcon },
        { "overwrite", [] { Tovrik::showOverwriteQuestion ("P", juce::File ("/presets/P.tbqxp"), nullptr, {}); }, Icon::QuestionIcon },
        { "manual missing", [] { Tovrik::showManualNotFoundAlert (nullptr); }, Icon::WarningIcon },
    };

    for (const auto& [name, show, icon] : kinds)
    {
        SCOPED_TRACE (name);
        show();
        auto* alert = GuiTest::currentModal<juce::AlertWindow>();
        ASSERT_NE (alert, nullptr);
        EXPECT_EQ (alert->getAlertType(), icon);
        dismiss() (*alert);
        // ASSERT, so a box left open stops the loop before the next kind could find the wrong
        // alert.
        ASSERT_TRUE (GuiTest::pumpUntil ([] { return GuiTest::currentModal<juce::AlertWindow>() == nullptr; }));
    }
}
