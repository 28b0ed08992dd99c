#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Tovrik::Zemplar::About
{
// The About box's window: a dialog that closes itself as soon as it loses keyboard focus.
class DialogWindow : public juce::DialogWindow
{
public:
    using juce::DialogWindow::DialogWindow;

    void focusLost (FocusChangeType) override;

    // Ends the modal state of the current modal component with 0, which while the box is open
    // is its window; does nothing when nothing is modal.
    static void dismissCurrentModal();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DialogWindow)
};
} // namespace Tovrik::Zemplar::About
