#include "WavFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

bool WavFile::read (const juce::File& file, juce::AudioBuffer<float>& samples, double& sampleRate,
                    juce::String& error)
{
    if (! file.existsAsFile())
    {
        error = "input file not found: " + file.getFullPathName();
        return false;
    }

    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (file.createInputStream().release(), true));

    if (reader == nullptr)
    {
        error = "not a readable WAV file: " + file.getFullPathName();
        return false;
    }

    if (reader->numChannels != 1 && reader->numChannels != 2)
    {
        error = "unsupported channel count " + juce::String (reader->numChannels) + " (mono or stereo only): "
              + file.getFullPathName();
        return false;
    }

    if (reader->lengthInSamples > std::numeric_limits<int>::max() || reader->sampleRate <= 0.0)
    {
        error = "unsupported WAV file: " + file.getFullPathName();
        return false;
    }

    const auto length = (int) reader->lengthInSamples;
    samples.setSize ((int) reader->numChannels, length);

    if (! reader->read (&samples, 0, length, 0, true, true))
    {
        error = "could not read the samples of " + file.getFullPathName();
        return false;
    }

    sampleRate = reader->sampleRate;
    return true;
}

bool WavFile::write (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate,
                     juce::String& error)
{
    juce::TemporaryFile temp (file);

    {
        auto stream = temp.getFile().createOutputStream();

        if (stream == nullptr)
        {
            error = "cannot write " + file.getFullPathName();
            return false;
        }

        juce::WavAudioFormat format;
        std::unique_ptr<juce::OutputStream> out (stream.release());
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (out.get(), sampleRate, (unsigned int) samples.getNumChannels(), 32, {}, 0));

        if (writer == nullptr)
        {
            error = "cannot write a WAV file at " + juce::String (sampleRate) + " Hz: " + file.getFullPathName();
            return false;
        }

        out.release(); // the writer owns the stream now

        if (! writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples()) || ! writer->flush())
        {
            error = "cannot write " + file.getFullPathName();
            return false;
        }
    }

    if (! temp.overwriteTargetFileWithTemporary())
    {
        error = "cannot write " + file.getFullPathName();
        return false;
    }

    return true;
}
