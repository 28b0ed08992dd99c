find_package(Threads REQUIRED)
# Debian's JUCE reads FLAC and Ogg through the system libraries; the WAV code sits in the
# same object, so whoever pulls in the audio formats needs them too.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ZBQX_CODECS REQUIRED IMPORTED_TARGET flac vorbisfile vorbisenc vorbis ogg)

# JUCE's module targets compile their sources into every target that links them, so they are
# compiled once into a static library of the given name that the others link, with the
# framework's settings as its users see them: the given STANDALONE_APPLICATION value and any
# DEFINITIONS besides the common ones.
function(zbqx_juce_library target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "STANDALONE_APPLICATION" "DEFINITIONS")
    add_library(${target} STATIC)
    target_link_libraries(${target}
        PRIVATE
            juce::juce_core
            juce::juce_events
            juce::juce_data_structures
            juce::juce_graphics
            juce::juce_gui_basics
            juce::juce_gui_extra
            juce::juce_audio_basics
            juce::juce_audio_formats
            juce::juce_audio_processors
        PUBLIC
            juce::pkgconfig_JUCE_IMG_LINUX_DEPS Threads::Threads PkgConfig::ZBQX_CODECS ${CMAKE_DL_LIBS})
    target_compile_definitions(${target}
        PUBLIC
            ${arg_DEFINITIONS}
            JUCE_WEB_BROWSER=0
            JUCE_USE_CURL=0
            JUCE_STANDALONE_APPLICATION=${arg_STANDALONE_APPLICATION}
            JUCE_DISPLAY_SPLASH_SCREEN=0
            JUCE_MODAL_LOOPS_PERMITTED=1
            JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1)
    target_include_directories(${target} SYSTEM INTERFACE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} INTERFACE $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
endfunction()

zbqx_juce_library(zbqx_juce STANDALONE_APPLICATION 0)
