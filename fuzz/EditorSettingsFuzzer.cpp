// libFuzzer target for the editor's settings file: the input is the file, read the way the
// editor reads it when it opens. Whatever the file holds, the default size it yields must be
// one the window can take, since the editor scales it and writes it back.
#include "FuzzCheck.h"
#include "ScratchFile.h"
#include "ZemplarBrosnaQXAudioProcessorEditor.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static ScratchFile scratch ("ZemplarBrosnaQX.setting");

    const auto settings = ZemplarBrosnaQXAudioProcessorEditor::readEditorSettings (scratch.write (data, size));

    FUZZ_CHECK (settings.defaultWidth >= 460 && settings.defaultWidth <= 1300);
    FUZZ_CHECK (settings.defaultHeight >= 375 && settings.defaultHeight <= 1060);
    return 0;
}
