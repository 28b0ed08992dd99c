#include "LaunchSeam.h"

namespace Tovrik::LaunchSeam
{
namespace
{
UrlOpener& urlOpener()
{
    static UrlOpener opener;
    return opener;
}

FileOpener& fileOpener()
{
    static FileOpener opener;
    return opener;
}
} // namespace

bool openUrl (const juce::URL& url)
{
    if (auto& opener = urlOpener())
        return opener (url);

    return url.launchInDefaultBrowser();
}

bool openFile (const juce::File& fileOrFolder)
{
    if (auto& opener = fileOpener())
        return opener (fileOrFolder);

    return fileOrFolder.startAsProcess();
}

void replace (UrlOpener newUrlOpener, FileOpener newFileOpener)
{
    urlOpener() = std::move (newUrlOpener);
    fileOpener() = std::move (newFileOpener);
}
} // namespace Tovrik::LaunchSeam
