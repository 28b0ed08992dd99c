// Writes the LV2 bundle's descriptions (manifest.ttl, dsp.ttl, presets.ttl and, with --ui,
// ui.ttl) by asking a processor for its parameters' names, ranges and defaults and for its
// programs. Run at build time into the bundle folder: zbqx_lv2_ttl FOLDER LIBRARY [--ui].
#include "Lv2Plugin.h"
#include "Lv2Ports.h"
#include "Lv2Uris.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace
{
// The Turtle prefixes that head each of the written files, since each file is read as a document
// of its own; the trailing blank line separates them from the first description.
const char* const prefixes =
    "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
    "@prefix bufsz: <http://lv2plug.in/ns/ext/buf-size#> .\n"
    "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix opts: <http://lv2plug.in/ns/ext/options#> .\n"
    "@prefix pprops: <http://lv2plug.in/ns/ext/port-props#> .\n"
    "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
    "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
    "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
    "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n\n";

juce::String uri (const char* text) { return "<" + juce::String (text) + ">"; }

// Backslashes are doubled before quotes are escaped, so the backslash added before a quote is not
// doubled in turn: a"b becomes "a\"b".
juce::String quoted (const juce::String& text)
{
    return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"") + "\"";
}

// The shortest decimal that reads back as the same float.
juce::String number (float value)
{
    char text[32] {};

    // Tries 1 to 9 significant digits and keeps the first that reads back equal; 0.1f stops at one
    // digit as "0.1". Nine digits are always enough for a finite float, so the loop ends with a
    // usable text.
    for (int digits = 1; digits <= 9; ++digits)
    {
        std::snprintf (text, sizeof (text), "%.*g", digits, (double) value);

        if (std::strtof (text, nullptr) == value)
            break;
    }

    juce::String result (text);
    // A Turtle number with neither a point nor an exponent reads as an integer, so 1.0f, printed
    // as "1", is written "1.0"; "1e-05" keeps its exponent form.
    return result.containsAnyOf (".e") ? result : result + ".0";
}

juce::String presetUri (int program)
{
    // Program 0 becomes the preset prefix followed by "01", program 9 by "10". The manifest and
    // presets.ttl both build their names here, so the two files name the same presets.
    return "<" + juce::String (Lv2Uris::presetPrefix) + juce::String (program + 1).paddedLeft ('0', 2) + ">";
}

juce::String controlPort (ZemplarBrosnaQXAudioProcessor& processor, int index)
{
    // The processor's parameters, their infos and the control ports share one index order, so the
    // port index written below is the parameter index.
    auto* parameter = processor.getParameters()[index];
    const auto* info = processor.paramInfos[index];
    // The default is given in port units, as toPortValue gives them: a choice with 3 steps whose
    // normalised default is 2/3 is written as 2.0.
    const auto portDefault = Lv2Plugin::toPortValue (index, info->getNormalisedDefault());
    juce::String port;
    port << "    [\n        a lv2:InputPort, lv2:ControlPort ;\n"
         << "        lv2:index " << index << " ;\n"
         << "        lv2:symbol " << quoted (Lv2Ports::parameterSymbols[index]) << " ;\n"
         << "        lv2:name " << quoted (parameter->getName (64)) << " ;\n"
         << "        lv2:default " << number (portDefault) << " ;\n"
         << "        lv2:minimum 0.0 ;\n";

    // A parameter whose info reports zero steps is written as an on/off port over 0 to 1.
    if (info->numSteps == 0)
        port << "        lv2:maximum 1.0 ;\n        lv2:portProperty lv2:toggled\n";
    else if (info->isChoice)
    {
        // A choice is an integer port from 0 to its number of steps.
        port << "        lv2:maximum " << number ((float) info->numSteps) << " ;\n"
             << "        lv2:portProperty lv2:integer, lv2:enumeration ;\n";

        // One scale point per step, numSteps + 1 in all. Each is labelled with the parameter's
        // text at the normalised value step / numSteps, with spaces removed; with 3 steps the
        // values 0 to 3 read the text at 0, 1/3, 2/3 and 1.
        for (int step = 0; step <= info->numSteps; ++step)
            port << "        lv2:scalePoint [ rdfs:label "
                 << quoted (parameter->getText ((float) step / (float) info->numSteps, 64).removeCharacters (" "))
                 << " ; rdf:value " << number ((float) step) << " ]" << (step < info->numSteps ? " ;\n" : "\n");
    }
    else
        port << "        lv2:maximum 1.0\n";

    // Each branch above leaves its last property without " ;", so the block closes here.
    port << "    ]";
    return port;
}

juce::String audioPort (int index, bool input, const char* symbol, const char* name)
{
    juce::String port;
    port << "    [\n        a lv2:" << (input ? "InputPort" : "OutputPort") << ", lv2:AudioPort ;\n"
         << "        lv2:index " << index << " ;\n"
         << "        lv2:symbol " << quoted (symbol) << " ;\n"
         << "        lv2:name " << quoted (name) << "\n    ]";
    return port;
}

// The free-wheeling port is optional, defaults to 0 and is hidden from host UIs. The enabled port
// is required and defaults to 1, so a host that never touches it runs the plug-in unbypassed.
juce::String switchPort (int index, const char* symbol, const char* name, const char* designation, bool optional)
{
    juce::String port;
    port << "    [\n        a lv2:InputPort, lv2:ControlPort ;\n"
         << "        lv2:index " << index << " ;\n"
         << "        lv2:symbol " << quoted (symbol) << " ;\n"
         << "        lv2:name " << quoted (name) << " ;\n"
         << "        lv2:designation " << designation << " ;\n"
         << "        lv2:default " << (optional ? "0.0" : "1.0") << " ;\n"
         << "        lv2:minimum 0.0 ;\n        lv2:maximum 1.0 ;\n"
         << "        lv2:portProperty lv2:toggled" << (optional ? ", lv2:connectionOptional, pprops:notOnGUI" : "") << "\n    ]";
    return port;
}

juce::String pluginDescription (ZemplarBrosnaQXAudioProcessor& processor, bool mono, bool withUi)
{
    juce::StringArray ports;

    // The controls come first at 0 to numParameters - 1, then the enabled switch, then the audio
    // ports and free-wheeling at the indexes of the mono or stereo layout.
    for (int i = 0; i < Lv2Ports::numParameters; ++i)
        ports.add (controlPort (processor, i));

    ports.add (switchPort (Lv2Ports::enabled, "enabled", "Enabled", "lv2:enabled", false));

    if (mono)
    {
        ports.add (audioPort (Lv2Ports::monoIn, true, "in", "Input"));
        ports.add (audioPort (Lv2Ports::monoOut, false, "out", "Output"));
        ports.add (switchPort (Lv2Ports::monoFreeWheeling, "freeWheeling", "Free-wheeling", "lv2:freeWheeling", true));
    }
    else
    {
        ports.add (audioPort (Lv2Ports::stereoInLeft, true, "in_left", "Input Left"));
        ports.add (audioPort (Lv2Ports::stereoInRight, true, "in_right", "Input Right"));
        ports.add (audioPort (Lv2Ports::stereoOutLeft, false, "out_left", "Output Left"));
        ports.add (audioPort (Lv2Ports::stereoOutRight, false, "out_right", "Output Right"));
        ports.add (switchPort (Lv2Ports::stereoFreeWheeling, "freeWheeling", "Free-wheeling", "lv2:freeWheeling", true));
    }

    juce::String text;
    // Only the mono plug-in's name gets the " Mono" suffix; the two plug-ins otherwise share
    // parameters, features and UI.
    text << uri (mono ? Lv2Uris::monoPlugin : Lv2Uris::stereoPlugin) << "\n"
         << "    a lv2:DistortionPlugin ;\n"
         << "    doap:name " << quoted (processor.getName() + (mono ? " Mono" : "")) << " ;\n"
         << "    doap:maintainer [ foaf:name \"Tovrik\" ; foaf:homepage <https://www.example.com/> ] ;\n"
         << "    lv2:minorVersion 0 ;\n    lv2:microVersion 0 ;\n"
         << "    lv2:optionalFeature lv2:hardRTCapable, urid:map, opts:options, bufsz:boundedBlockLength ;\n"
         << "    opts:supportedOption bufsz:maxBlockLength ;\n"
         << "    lv2:extensionData state:interface ;\n";

    if (withUi)
        text << "    ui:ui " << uri (Lv2Uris::ui) << " ;\n";

    // The ports are joined by " ,\n" and the description ends with " ." and a blank line, so the
    // stereo and mono descriptions can follow each other in dsp.ttl.
    text << "    lv2:port\n" << ports.joinIntoString (" ,\n") << " .\n\n";
    return text;
}

juce::String presetDescription (ZemplarBrosnaQXAudioProcessor& processor, int program)
{
    const auto& slot = processor.programs[program];
    // The program's active row is clamped, so a stored row below 0 gives row 0 and one past the
    // end gives the last row; that row's values make the preset.
    const int row = juce::jlimit (0, ProgramSlot::numRows - 1, slot.activeChannel.load());
    juce::StringArray values;

    for (int i = 0; i < Lv2Ports::numParameters; ++i)
        values.add ("        [ lv2:symbol " + quoted (Lv2Ports::parameterSymbols[i]) + " ; pset:value "
                    + number (Lv2Plugin::toPortValue (i, slot.values[row][i].load())) + " ]");

    juce::String text;
    // Each preset applies to both plug-ins, which share the parameter symbols by which a preset's
    // values are matched to ports.
    text << presetUri (program) << "\n"
         << "    a pset:Preset ;\n"
         << "    lv2:appliesTo " << uri (Lv2Uris::stereoPlugin) << ", " << uri (Lv2Uris::monoPlugin) << " ;\n"
         << "    rdfs:label " << quoted (processor.getProgramName (program)) << " ;\n"
         << "    lv2:port\n" << values.joinIntoString (" ,\n") << " .\n\n";
    return text;
}

bool write (const juce::File& file, const juce::String& text)
{
    // Written without a byte-order mark and with "\n" line endings; a failure is reported and
    // returned rather than ended on.
    if (file.replaceWithText (text, false, false, "\n"))
        return true;

    std::cerr << "cannot write " << file.getFullPathName() << "\n";
    return false;
}
} // namespace

int main (int argc, char** argv)
{
    // argc counts the program name, so two or three arguments are accepted, and a third one must
    // be "--ui". A usage error exits with 2.
    if (argc < 3 || argc > 4 || (argc == 4 && juce::String (argv[3]) != "--ui"))
    {
        std::cerr << "usage: zbqx_lv2_ttl BUNDLE_FOLDER LIBRARY_FILE_NAME [--ui]\n";
        return 2;
    }

    // A relative folder is resolved against the working directory; the library name goes into the
    // manifest as a relative IRI, so it names a file inside the bundle.
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const juce::String library (argv[2]);
    const bool withUi = argc == 4;
    // One processor is built here and asked for the plug-ins' parameter names, ranges and defaults
    // and for every program.
    ZemplarBrosnaQXAudioProcessor processor;

    juce::String manifest (prefixes);

    for (const auto* plugin : { Lv2Uris::stereoPlugin, Lv2Uris::monoPlugin })
        manifest << uri (plugin) << "\n    a lv2:Plugin ;\n    lv2:binary <" << library << "> ;\n"
                 << "    rdfs:seeAlso <dsp.ttl> .\n\n";

    if (withUi)
        manifest << uri (Lv2Uris::ui) << "\n    a ui:X11UI ;\n    ui:binary <" << library << "> ;\n"
                 << "    rdfs:seeAlso <ui.ttl> .\n\n";

    // Each preset is listed in the manifest too, with presets.ttl as the file that holds its
    // values.
    for (int p = 0; p < ZemplarBrosnaQXAudioProcessor::numPrograms; ++p)
        manifest << presetUri (p) << "\n    a pset:Preset ;\n"
                 << "    lv2:appliesTo " << uri (Lv2Uris::stereoPlugin) << ", " << uri (Lv2Uris::monoPlugin) << " ;\n"
                 << "    rdfs:seeAlso <presets.ttl> .\n\n";

    juce::String dsp (prefixes);
    // The stereo plug-in is described before the mono one; with --ui both point to the same UI.
    dsp << pluginDescription (processor, false, withUi) << pluginDescription (processor, true, withUi);

    juce::String presets (prefixes);

    for (int p = 0; p < ZemplarBrosnaQXAudioProcessor::numPrograms; ++p)
        presets << presetDescription (processor, p);

    // The writes stop at the first failure, so later files are left as they were.
    bool ok = write (folder.getChildFile ("manifest.ttl"), manifest) && write (folder.getChildFile ("dsp.ttl"), dsp)
              && write (folder.getChildFile ("presets.ttl"), presets);

    if (withUi)
        ok = ok && write (folder.getChildFile ("ui.ttl"),
                          juce::String (prefixes) + uri (Lv2Uris::ui) + "\n    a ui:X11UI ;\n"
                              + "    lv2:requiredFeature <http://lv2plug.in/ns/ext/instance-access>, ui:idleInterface, ui:parent ;\n"
                              + "    lv2:optionalFeature ui:resize ;\n"
                              + "    lv2:extensionData ui:idleInterface, ui:resize .\n");

    // Exits with 0 when every file was written and with 1 otherwise.
    return ok ? 0 : 1;
}
