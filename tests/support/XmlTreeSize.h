#pragma once

#include <juce_core/juce_core.h>

// The size of an element tree in the terms the document screening bounds.
struct XmlTreeSize
{
    int elements = 0, attributes = 0, depth = 0;

    static XmlTreeSize of (const juce::XmlElement& element, int depth = 1)
    {
        XmlTreeSize size { 1, element.getNumAttributes(), depth };

        for (auto* child : element.getChildIterator())
        {
            if (child->isTextElement())
                continue;

            const auto inner = of (*child, depth + 1);
            size.elements += inner.elements;
            size.attributes += inner.attributes;
            size.depth = juce::jmax (size.depth, inner.depth);
        }

        return size;
    }
};
