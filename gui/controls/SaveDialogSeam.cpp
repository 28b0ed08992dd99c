/*
 * Opens the save dialog through the framework's chooser, or through a test runner once replace has
 * installed one.
 */
#include "SaveDialogSeam.h"

namespace Tovrik::SaveDialogSeam
{
namespace
{
Runner& runner()
{
    static Runner instance;
    return instance;
}
} // namespace

void launch (std::unique_ptr<juce::FileChooser>& chooser, const Request& request, Done done)
{
    // Built in both paths so the caller's chooser is set either way; the flags ask for the native
    // dialog.
    chooser = std::make_unique<juce::FileChooser> (request.title, request.initialLocation, request.filePatterns, true,
                                                   false, nullptr);

    if (auto& replaced = runner())
    {
        replaced (request, std::move (done));
        return;
    }

    chooser->launchAsync (juce::FileBrowserComponent::saveMode,
                          [done = std::move (done)] (const juce::FileChooser& finished) { done (finished.getResult()); });
}

void replace (Runner newRunner)
{
    runner() = std::move (newRunner);
}
} // namespace Tovrik::SaveDialogSeam
