# Our own targets build warning-free at -Wall -Wextra; JUCE comes in as system includes.
function(zbqx_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()
