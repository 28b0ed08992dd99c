/*
 * Reads and writes the settings as a juce::PropertySet kept in a properties-style document. load
 * reads the file within the document bound, parses it, gathers each VALUE element's name with
 * either its child element as single-line text or its val attribute, checks the filterState value,
 * and only then swaps the whole set in under the property lock. propertyChanged raises the changed
 * flag, and saveIfNeeded rebuilds the document from the set and replaces the file whole only while
 * that flag is up.
 */
#include "AppSettings.h"

#include "AtomicFile.h"
#include "DocumentScreening.h"
#include "FileReading.h"

namespace
{
const char* const rootTag = "PROPERTIES";
const char* const valueTag = "VALUE";
const char* const stateKey = "filterState";

// The framework's base64 form of a memory block, "size.text": the size is allocated as it is
// given, so it must be one a client takes, and the text must hold that many bytes.
bool isBoundedState (const juce::String& encoded)
{
    const auto dot = encoded.indexOfChar ('.');

    // The size must be one to nine digits before a dot at position 1 to 9, so it stays below a
    // billion and fits the int64 it is read into.
    if (dot <= 0 || dot > 9 || ! encoded.substring (0, dot).containsOnly ("0123456789"))
        return false;

    const auto size = encoded.substring (0, dot).getLargeIntValue();
    const auto textBytes = (juce::int64) encoded.length() - dot - 1;
    // Each text character carries six bits, so n characters hold about 3n/4 bytes; the added 3
    // gives slack for padding. With 8 characters, 8 * 3 / 4 + 3 = 9, so a size of 6 passes and a
    // size of 100 fails.
    return size > 0 && size <= (juce::int64) DocumentScreening::maxClientStateBytes && textBytes * 3 / 4 + 3 >= size;
}

juce::String reasonFor (FileReading::Result result)
{
    switch (result)
    {
        case FileReading::Result::notRegular: return "is not a regular file";
        case FileReading::Result::tooLarge:   return "is larger than a settings file can be";
        default:                              return "cannot be read";
    }
}
} // namespace

AppSettings::AppSettings (const juce::File& f) : file (f) {}

juce::String AppSettings::load()
{
    const auto path = file.getFullPathName().toStdString();
    std::string bytes;
    const auto result = FileReading::readRegularFile (path, DocumentScreening::maxDocumentBytes, bytes);

    // No file yet is not an error: the set stays as it is.
    if (result == FileReading::Result::missing)
        return {};

    if (result != FileReading::Result::ok)
        return reasonFor (result);

    const auto xml = DocumentScreening::parseUtf8 (bytes.data(), bytes.size());

    if (xml == nullptr || ! xml->hasTagName (rootTag))
        return "is not a settings document";

    juce::StringPairArray values;

    for (auto* e : xml->getChildWithTagNameIterator (valueTag))
    {
        const auto name = e->getStringAttribute ("name");

        // A nameless entry cannot be looked up and is dropped; with duplicate names, the last one
        // read wins.
        if (name.isEmpty())
            continue;

        // A nested element is kept as single-line markup, which saveIfNeeded turns back into an
        // element.
        if (auto* child = e->getFirstChildElement())
            values.set (name, child->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()));
        else
            values.set (name, e->getStringAttribute ("val"));
    }

    // Checked before the swap, so a rejected file leaves the current set untouched.
    if (values.containsKey (stateKey) && ! isBoundedState (values[stateKey]))
        return "holds a state out of bounds";

    const juce::ScopedLock lock (getLock());
    getAllProperties() = values;
    // What is in memory now matches the file, so nothing is written until a property changes.
    changed = false;
    return {};
}

bool AppSettings::saveIfNeeded (juce::String& error)
{
    if (! changed)
        return true;

    juce::XmlElement root (rootTag);
    // Held while the keys and values are read by index, so the two lists stay paired.
    const juce::ScopedLock lock (getLock());
    const auto& values = getAllProperties();

    for (int i = 0; i < values.size(); ++i)
    {
        auto* e = root.createNewChildElement (valueTag);
        e->setAttribute ("name", values.getAllKeys()[i]);

        // Values that are documents are kept as elements, as the framework writes them.
        const auto& value = values.getAllValues()[i];

        // A value that begins with '<' but does not parse is kept as a plain val attribute.
        if (auto xml = value.startsWithChar ('<') ? DocumentScreening::parseUtf8 (value.toRawUTF8(), value.getNumBytesAsUTF8())
                                                  : nullptr)
            e->addChildElement (xml.release());
        else
            e->setAttribute ("val", value);
    }

    (void) file.getParentDirectory().createDirectory();
    const auto text = root.toString().toStdString();
    std::string reason;

    // A folder, device or FIFO at the path is the user's and is never replaced.
    if (! AtomicFile (file.getFullPathName().toStdString()).check (reason)
        || ! AtomicFile::replace (file.getFullPathName().toStdString(), text.data(), text.size(), reason))
    {
        error = reason;
        return false;
    }

    // Left raised on failure, so the next call tries again.
    changed = false;
    return true;
}

void AppSettings::propertyChanged()
{
    changed = true;
}
