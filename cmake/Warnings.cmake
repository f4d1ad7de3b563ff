# keldar_set_warnings(target): the project's warning set, per target.
function(keldar_set_warnings target)
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wold-style-cast
        -Wnon-virtual-dtor -Woverloaded-virtual -Wformat=2)
    if(KELDAR_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
