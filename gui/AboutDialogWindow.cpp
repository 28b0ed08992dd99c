/*
 * Closes the About box by ending whatever component is modal, either on request or when the window
 * loses focus.
 */
#include "AboutDialogWindow.h"

namespace Tovrik::Zemplar::About
{
void DialogWindow::focusLost (FocusChangeType)
{
    dismissCurrentModal();
}

void DialogWindow::dismissCurrentModal()
{
    if (auto* modal = juce::Component::getCurrentlyModalComponent())
        modal->exitModalState (0);
}
} // namespace Tovrik::Zemplar::About
