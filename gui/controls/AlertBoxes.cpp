/*
 * Builds the GUI's asynchronous alert boxes from framework message-box options: two general
 * builders, an OK box and a YES/NO box, and three fixed messages made on top of them. Every box
 * passes through showAsync, which drops an empty callback before it reaches the framework, so
 * callers may pass {} when they need no answer.
 */
#include "AlertBoxes.h"

#include "ProductInfo.h"

namespace Tovrik
{
namespace
{
void showAsync (const juce::MessageBoxOptions& options, AlertCallback callback)
{
    // The framework would call an empty std::function; hand it no callback at all instead.
    if (callback)
        juce::AlertWindow::showAsync (options, std::move (callback));
    else
        juce::AlertWindow::showAsync (options, static_cast<juce::ModalComponentManager::Callback*> (nullptr));
}
} // namespace

void showMessageBox (const juce::String& title, const juce::String& message, juce::Component* associatedComponent,
                     AlertCallback callback, juce::MessageBoxIconType iconType)
{
    showAsync (juce::MessageBoxOptions()
                   .withIconType (iconType)
                   .withTitle (title)
                   .withMessage (message)
                   .withButton ("OK")
                   .withAssociatedComponent (associatedComponent),
               std::move (callback));
}

void showYesNoBox (const juce::String& title, const juce::String& message, juce::Component* associatedComponent,
                   AlertCallback callback)
{
    // YES is added first and NO second, which is what gives YES the result 1 and NO the result 0.
    showAsync (juce::MessageBoxOptions()
                   .withIconType (juce::MessageBoxIconType::QuestionIcon)
                   .withTitle (title)
                   .withMessage (message)
                   .withButton ("YES")
                   .withButton ("NO")
                   .withAssociatedComponent (associatedComponent),
               std::move (callback));
}

void showNewerVersionAlert (const juce::String& presetName, juce::Component* associatedComponent, AlertCallback callback)
{
    // The message starts in lower case so that it follows the preset name shown as the title; the
    // download address is the product's site URL with downloads appended.
    const auto message = "was made using a newer version of " + ProductInfo::displayName
                         + "\nTo use this preset correctly, please install the newest version from: \n"
                         + ProductInfo::websiteUrl + "downloads";

    // Shown with the warning icon; the callback runs once the single OK button closes it.
    showMessageBox (presetName, message, associatedComponent, std::move (callback), juce::MessageBoxIconType::WarningIcon);
}

void showOverwriteQuestion (const juce::String& presetName, const juce::File& presetFile, juce::Component* associatedComponent,
                            AlertCallback callback)
{
    showYesNoBox (presetName + " is already exist.",
                  "Are you sure you want to overwrite this preset?\n" + presetFile.getFullPathName(), associatedComponent,
                  std::move (callback));
}

void showManualNotFoundAlert (juce::Component* associatedComponent)
{
    // Passes an empty callback, so showAsync opens the box with no callback at all.
    showMessageBox (ProductInfo::displayName, "User Manual not found", associatedComponent, {},
                    juce::MessageBoxIconType::WarningIcon);
}
} // namespace Tovrik
