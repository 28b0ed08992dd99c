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

void launch (juce::FileChooser& chooser, Done done)
{
    if (auto& replaced = runner())
    {
        replaced (chooser, std::move (done));
        return;
    }

    chooser.launchAsync (juce::FileBrowserComponent::saveMode,
                         [done = std::move (done)] (const juce::FileChooser& finished) { done (finished.getResult()); });
}

void replace (Runner newRunner)
{
    runner() = std::move (newRunner);
}
} // namespace Tovrik::SaveDialogSeam
