# keldar_set_warnings(target): the project's warning set, per target.
function(keldar_set_warnings target)
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wold-style-cast
        -Wnon-virtual-dtor -Woverloaded-virtual -Wformat=2
        # GCC 12 reports std::optional members as maybe-uninitialized at -O2 where they are not.
        $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>)
    if(KELDAR_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
