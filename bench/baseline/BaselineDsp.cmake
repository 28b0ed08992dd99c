# A frozen copy of the amp model from an earlier revision, built into the benchmarks only, so
# that one benchmark run can time the old and the current processing side by side. The
# sources are taken from git at configure time and compiled inside namespace zbqx_baseline;
# nothing of them is committed or linked into the product.
set(ZBQX_BENCH_BASELINE_REV "bb2dc7460f3a8feff655e1a30953b49457222ee2" CACHE STRING
    "Revision whose amp model the benchmarks time beside the current one (empty: none)")

function(zbqx_add_baseline_dsp out_target)
    set(${out_target} "" PARENT_SCOPE)
    if(ZBQX_BENCH_BASELINE_REV STREQUAL "")
        return()
    endif()
    find_package(Git QUIET)
    if(NOT GIT_FOUND)
        message(STATUS "Baseline benchmarks: git not found, skipped")
        return()
    endif()
    execute_process(COMMAND ${GIT_EXECUTABLE} ls-tree --name-only ${ZBQX_BENCH_BASELINE_REV} dsp/
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE files RESULT_VARIABLE rc ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT rc EQUAL 0 OR files STREQUAL "")
        message(STATUS "Baseline benchmarks: revision ${ZBQX_BENCH_BASELINE_REV} not available, skipped")
        return()
    endif()

    set(dir ${CMAKE_CURRENT_BINARY_DIR}/baseline)
    file(MAKE_DIRECTORY ${dir}/dsp)
    string(REPLACE "\n" ";" files "${files}")
    set(system_includes "")
    set(wrappers "")
    foreach(path IN LISTS files)
        get_filename_component(name ${path} NAME)
        if(NOT name MATCHES "\\.(h|cpp)$")
            continue()
        endif()
        execute_process(COMMAND ${GIT_EXECUTABLE} show ${ZBQX_BENCH_BASELINE_REV}:${path}
                        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                        OUTPUT_VARIABLE text RESULT_VARIABLE rc)
        if(NOT rc EQUAL 0)
            message(STATUS "Baseline benchmarks: cannot read ${path}, skipped")
            return()
        endif()
        file(WRITE ${dir}/dsp/${name}.tmp "${text}")
        configure_file(${dir}/dsp/${name}.tmp ${dir}/dsp/${name} COPYONLY)
        string(REGEX MATCHALL "#include <[^>]+>" found "${text}")
        list(APPEND system_includes ${found})
        if(name MATCHES "\\.cpp$")
            list(APPEND wrappers ${name})
        endif()
    endforeach()

    # Library headers come first, outside the namespace; the old sources' own includes of
    # them then find them already included.
    list(REMOVE_DUPLICATES system_includes)
    list(SORT system_includes)
    string(REPLACE ";" "\n" prelude "${system_includes}")
    set(sources "")
    foreach(name IN LISTS wrappers)
        set(wrapper ${dir}/Baseline_${name})
        file(WRITE ${wrapper}.tmp "${prelude}\nnamespace zbqx_baseline\n{\n#include \"dsp/${name}\"\n}\n")
        configure_file(${wrapper}.tmp ${wrapper} COPYONLY)
        list(APPEND sources ${wrapper})
    endforeach()

    add_library(zbqx_dsp_baseline STATIC ${sources})
    # The tube model data comes from the current library (same symbol, same layout).
    target_link_libraries(zbqx_dsp_baseline PUBLIC zbqx_dsp)
    target_compile_definitions(zbqx_dsp_baseline INTERFACE ZBQX_HAVE_BASELINE=1)
    target_include_directories(zbqx_dsp_baseline INTERFACE ${dir})
    set(${out_target} zbqx_dsp_baseline PARENT_SCOPE)
    message(STATUS "Baseline benchmarks: amp model of ${ZBQX_BENCH_BASELINE_REV}")
endfunction()
