# JUCE's module targets compile their sources into every target that links them, so they
# are compiled once into zbqx_juce and every other library links that.
add_library(zbqx_juce STATIC)
target_link_libraries(zbqx_juce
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
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
target_compile_definitions(zbqx_juce
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_STANDALONE_APPLICATION=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1)
target_include_directories(zbqx_juce SYSTEM INTERFACE $<TARGET_PROPERTY:zbqx_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(zbqx_juce INTERFACE $<TARGET_PROPERTY:zbqx_juce,COMPILE_DEFINITIONS>)
find_package(Threads REQUIRED)
# Debian's JUCE reads FLAC and Ogg through the system libraries; the WAV code sits in the
# same object, so whoever pulls in the audio formats needs them too.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ZBQX_CODECS REQUIRED IMPORTED_TARGET flac vorbisfile vorbisenc vorbis ogg)
target_link_libraries(zbqx_juce PUBLIC Threads::Threads PkgConfig::ZBQX_CODECS ${CMAKE_DL_LIBS})
