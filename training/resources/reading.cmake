# The reading drills' generated material.
#
# The word lists ":/files/w1" to ":/files/w4", encoded whole at build time
# with the text scrambler's plain codec, as the pronunciation drill reads them.
set(WORDS_GEN ${CMAKE_CURRENT_BINARY_DIR}/words)
set(WORDS_QRC ${CMAKE_CURRENT_BINARY_DIR}/words.qrc)
set(words_qrc_text "<RCC><qresource prefix=\"/files\">")
set(WORDS_FILES)
foreach(k 1 2 3 4)
    string(APPEND words_qrc_text "<file alias=\"w${k}\">words/w${k}</file>")
    add_custom_command(
        OUTPUT ${WORDS_GEN}/w${k}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${WORDS_GEN}
        COMMAND $<TARGET_FILE:scramble> encodefile ${CMAKE_CURRENT_SOURCE_DIR}/texts/w${k}.txt ${WORDS_GEN}/w${k}
        DEPENDS scramble ${CMAKE_CURRENT_SOURCE_DIR}/texts/w${k}.txt
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        COMMENT "Encoding word list w${k}"
        VERBATIM)
    list(APPEND WORDS_FILES ${WORDS_GEN}/w${k})
endforeach()
string(APPEND words_qrc_text "</qresource></RCC>\n")
file(CONFIGURE OUTPUT ${WORDS_QRC} CONTENT "${words_qrc_text}")
add_custom_command(
    OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/qrc_words.cpp
    COMMAND Qt5::rcc --name words -o ${CMAKE_CURRENT_BINARY_DIR}/qrc_words.cpp ${WORDS_QRC}
    DEPENDS ${WORDS_QRC} ${WORDS_FILES}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    VERBATIM)
target_sources(trainer_resources PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/qrc_words.cpp)

# The silent-picture drill's pictures: drawn, then scrambled byte by byte
# into the program folder's "resource/wskt/".
scrambled_pictures(wskt_pictures wskt.txt wskt "Drawing and scrambling the silent-picture drill's pictures")
