# quadrivia_embed_file(<target> <input file> <symbol>): compiles the file's bytes into
# <target> as quadrivia::embedded::<symbol> (a std::string_view). Rebuilt when the file changes.
set(QUADRIVIA_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})
function(quadrivia_embed_file target input symbol)
  set(out ${CMAKE_BINARY_DIR}/generated/embed/${symbol}.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${out} -DSYMBOL=${symbol}
            -P ${QUADRIVIA_CMAKE_DIR}/EmbedFile.cmake
    DEPENDS ${input} ${QUADRIVIA_CMAKE_DIR}/EmbedFile.cmake
    COMMENT "Embedding ${input}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()
