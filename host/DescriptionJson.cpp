/*
 * Turns a recorded plugin description into a juce::var tree of objects and arrays for printing as
 * JSON. build walks the package and its effects, uses componentJson for each component, and adds
 * parametersJson from a live instance for the first effect only. The small helpers turn enum
 * values and codes into text, and fall back to hex or "unknown" for values they have no name for.
 */
#include "DescriptionJson.h"

#include "AAX_Errors.h"
#include "EffectInstance.h"
#include "HostString.h"

namespace
{
juce::String hex (uint64_t value, int digits)
{
    // toHexString adds no leading zeros, and paddedLeft fills up to the width without ever
    // cutting; e.g. hex (0x1A, 8) gives "0x0000001A".
    return "0x" + juce::String::toHexString ((juce::int64) value).paddedLeft ('0', digits).toUpperCase();
}

juce::String stemFormatName (int32_t format)
{
    switch (format)
    {
        case AAX_eStemFormat_Mono:   return "mono";
        case AAX_eStemFormat_Stereo: return "stereo";
        case AAX_eStemFormat_None:   return "none";
        // Any other format prints as its raw 32 bits in eight hex digits.
        default:                     return hex ((uint32_t) format, 8);
    }
}

juce::String fieldKindName (FieldKind kind)
{
    switch (kind)
    {
        case FieldKind::audioIn:       return "audio in";
        case FieldKind::audioOut:      return "audio out";
        case FieldKind::bufferLength:  return "buffer length";
        case FieldKind::sampleRate:    return "sample rate";
        case FieldKind::clock:         return "clock";
        case FieldKind::sideChainIn:   return "side-chain in";
        case FieldKind::dataInPort:    return "data-in port";
        case FieldKind::auxOutputStem: return "aux output stem";
        case FieldKind::privateData:   return "private data";
        case FieldKind::dmaInstance:   return "dma instance";
        case FieldKind::midiNode:      return "midi node";
        case FieldKind::meters:        return "meters";
        case FieldKind::temporaryData: return "temporary data";
        case FieldKind::reserved:      return "reserved";
    }

    // Reached only for a value that no case of the switch names.
    return "unknown";
}

juce::var codeValue (int32_t value)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("value", (int) value);
    // The number is kept as well, because the text is empty when any of the four bytes is not
    // printable.
    object->setProperty ("text", DescriptionJson::fourCharCode ((uint32_t) value));
    return object;
}

juce::var componentJson (const ComponentRecord& component)
{
    auto* object = new juce::DynamicObject();

    juce::Array<juce::var> fields;

    for (const auto& field : component.fields)
    {
        auto* f = new juce::DynamicObject();
        f->setProperty ("index", field.index);
        f->setProperty ("kind", fieldKindName (field.kind));

        // Only these three kinds carry a byte size that is worth printing.
        if (field.kind == FieldKind::dataInPort || field.kind == FieldKind::privateData
            || field.kind == FieldKind::temporaryData)
            f->setProperty ("size", (int) field.size);

        fields.add (f);
    }

    object->setProperty ("fields", fields);

    juce::Array<juce::var> procs;

    for (const auto& proc : component.processProcs)
    {
        auto* p = new juce::DynamicObject();
        const auto& props = proc.properties;
        // v is shared by every get below, and each key is written only when its property is
        // present, so an absent property is left out rather than shown as zero.
        int32_t v = 0;

        p->setProperty ("id", (int) proc.id);
        p->setProperty ("kind", proc.native != nullptr ? "native" : "none");

        if (props.get (AAX_eProperty_InputStemFormat, v))
            p->setProperty ("inputStemFormat", stemFormatName (v));

        if (props.get (AAX_eProperty_OutputStemFormat, v))
            p->setProperty ("outputStemFormat", stemFormatName (v));

        if (props.get (AAX_eProperty_ManufacturerID, v))
            p->setProperty ("manufacturerCode", codeValue (v));

        if (props.get (AAX_eProperty_ProductID, v))
            p->setProperty ("productCode", codeValue (v));

        if (props.get (AAX_eProperty_PlugInID_Native, v))
            p->setProperty ("nativePlugInId", codeValue (v));

        if (props.get (AAX_eProperty_PlugInID_AudioSuite, v))
            p->setProperty ("audioSuitePlugInId", codeValue (v));

        auto* all = new juce::DynamicObject();

        // Lists every property again, keyed by its numeric id as text, including the ones already
        // named above.
        for (const auto& [id, value] : props.values)
            all->setProperty (juce::String (id), value);

        p->setProperty ("properties", all);
        procs.add (p);
    }

    object->setProperty ("processProcs", procs);
    return object;
}

juce::var parametersJson (EffectInstance& instance)
{
    juce::Array<juce::var> parameters;
    auto& effect = instance.effect();

    for (const auto& id : instance.parameterIds())
    {
        auto* p = new juce::DynamicObject();
        HostString name;
        double defaultValue = 0.0;
        int32_t steps = 0;
        AAX_EParameterType type = AAX_eParameterType_Continuous;
        AAX_CBoolean automatable = 0;

        // The getters' results are not checked, so any field the effect leaves unwritten keeps the
        // starting value declared above.
        effect.GetParameterName (id.c_str(), &name);
        effect.GetParameterDefaultNormalizedValue (id.c_str(), &defaultValue);
        effect.GetParameterNumberOfSteps (id.c_str(), &steps);
        effect.GetParameterType (id.c_str(), &type);
        effect.GetParameterIsAutomatable (id.c_str(), &automatable);

        p->setProperty ("id", juce::String (id));
        p->setProperty ("name", juce::String (name.str()));
        p->setProperty ("default", defaultValue);
        p->setProperty ("steps", (int) steps);
        p->setProperty ("type", type == AAX_eParameterType_Discrete ? "discrete" : "continuous");
        p->setProperty ("automatable", automatable != 0);
        parameters.add (p);
    }

    return parameters;
}
}

juce::String DescriptionJson::fourCharCode (uint32_t code)
{
    juce::String text;

    // Reads the highest byte first, so 0x41424344 gives "ABCD". Whether char is signed or not, a
    // byte of 0x80 or more fails the range test, either as a negative value or as one above 0x7E.
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        const auto c = (char) ((code >> shift) & 0xFF);

        if (c < 0x20 || c > 0x7E)
            return {};

        text += juce::String::charToString ((juce::juce_wchar) (unsigned char) c);
    }

    return text;
}

juce::var DescriptionJson::build (const PluginDescription& description, uint64_t sdkVersion,
                                  EffectInstance* instance)
{
    auto* root = new juce::DynamicObject();
    // The SDK version prints as sixteen hex digits, the package version as eight.
    root->setProperty ("sdkVersion", hex (sdkVersion, 16));
    root->setProperty ("manufacturer", juce::String (description.manufacturer));

    juce::Array<juce::var> packageNames;

    for (const auto& name : description.packageNames)
        packageNames.add (juce::String (name));

    root->setProperty ("packageNames", packageNames);
    root->setProperty ("packageVersion", hex (description.packageVersion, 8));

    juce::Array<juce::var> effects;

    // The loop keeps an index so that only the effect at position 0 gets parameters.
    for (size_t e = 0; e < description.effects.size(); ++e)
    {
        const auto& effect = description.effects[e];
        auto* object = new juce::DynamicObject();
        object->setProperty ("id", juce::String (effect.identifier));

        juce::Array<juce::var> names, categories, procPtrs, components;

        for (const auto& name : effect.names)
            names.add (juce::String (name));

        for (auto category : effect.categories)
            categories.add ((int) category);

        for (const auto& [id, proc] : effect.procPtrs)
        {
            auto* p = new juce::DynamicObject();
            p->setProperty ("id", (int) id);
            // Only the two creation routine ids get a name; every other id is listed as "other".
            p->setProperty ("routine", id == kAAX_ProcPtrID_Create_EffectParameters ? "create effect parameters"
                                       : id == kAAX_ProcPtrID_Create_EffectGUI      ? "create effect GUI"
                                                                                    : "other");
            procPtrs.add (p);
        }

        for (const auto& component : effect.components)
            components.add (componentJson (component));

        object->setProperty ("names", names);
        object->setProperty ("categories", categories);
        object->setProperty ("procPtrs", procPtrs);
        object->setProperty ("components", components);

        // Parameters come from a single live instance, so they are attached to the first effect
        // only, and only when an instance was given.
        if (e == 0 && instance != nullptr)
            object->setProperty ("parameters", parametersJson (*instance));

        effects.add (object);
    }

    root->setProperty ("effects", effects);
    return root;
}
