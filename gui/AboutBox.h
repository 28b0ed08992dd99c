#pragma once

#include "AboutContent.h"
#include "AboutDialogWindow.h"

namespace Tovrik::Zemplar
{
// Opens a new About box centred on the editor, modal, always on top, deleting itself when it is
// dismissed. The editor is any component with the editor's processor_ member.
template <typename Editor>
void launchAboutBox (Editor& editor, bool showLibraryCredit)
{
    auto* window = new About::DialogWindow ({}, juce::Colours::black, true, true,
                                            juce::Component::getApproximateScaleFactorForComponent (&editor));
    window->setUsingNativeTitleBar (false);
    window->setAlwaysOnTop (true);
    // No title bar, set before the content so that the window fits the content exactly and the
    // content keeps its own size.
    window->setTitleBarHeight (0);
    window->setContentOwned (new About::Content<Editor> (editor, showLibraryCredit), true);
    window->centreAroundComponent (&editor, window->getWidth(), window->getHeight());
    window->setResizable (false, false);
    window->enterModalState (true, nullptr, true);
}
} // namespace Tovrik::Zemplar
