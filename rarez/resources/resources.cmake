# Doder's own resources, made at build time: the pictures and button faces
# drawn by resgen from pictures.txt, the background music synthesised by
# musicgen, and the narration spoken by espeak-ng from the instruction text.
# The static library "doder_resources" holds them; a program pulls them in
# with Q_INIT_RESOURCE(doder_pictures), Q_INIT_RESOURCE(doder_sounds) and
# Q_INIT_RESOURCE(doder_qm).
set(DODER_RES ${CMAKE_CURRENT_SOURCE_DIR}/resources)
set(DODER_GEN ${CMAKE_CURRENT_BINARY_DIR}/generated)
set(DODER_FONT /usr/share/fonts/truetype/wqy/wqy-microhei.ttc)

# resgen writes its own resource list, but the slideshow's pictures go in
# as ":/PICS/198" and so on, without the ".jpg" that makes resgen write JPEG:
# the list here is made from pictures.txt when CMake runs.
set(DODER_DRAWN ${DODER_GEN}/resgen.qrc)
add_custom_command(
    OUTPUT ${DODER_DRAWN}
    COMMAND ${RUN_RESGEN} ${DODER_FONT} ${DODER_GEN}/pictures ${DODER_DRAWN} ${DODER_RES}/pictures.txt
    DEPENDS resgen ${DODER_RES}/pictures.txt
    COMMENT "Drawing Doder's pictures"
    VERBATIM)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${DODER_RES}/pictures.txt)
file(STRINGS ${DODER_RES}/pictures.txt DODER_PICTURE_LINES REGEX "^[A-Za-z]")
set(DODER_PICTURES_QRC_TEXT "<RCC><qresource prefix=\"/\">\n")
foreach(line ${DODER_PICTURE_LINES})
    string(REGEX MATCH "^[^ \t]+" alias "${line}")
    string(REPLACE "/" "_" file "${alias}")
    if(NOT alias MATCHES "\\.jpg$")
        string(APPEND file ".png")
    endif()
    string(REGEX REPLACE "\\.jpg$" "" name "${alias}")
    string(APPEND DODER_PICTURES_QRC_TEXT "<file alias=\"${name}\">${DODER_GEN}/pictures/${file}</file>\n")
endforeach()
string(APPEND DODER_PICTURES_QRC_TEXT "</qresource></RCC>\n")
set(DODER_PICTURES_QRC ${DODER_GEN}/doder_pictures.qrc)
add_custom_command(
    OUTPUT ${DODER_GEN}/qrc_doder_pictures.cpp
    COMMAND Qt5::rcc --name doder_pictures -o ${DODER_GEN}/qrc_doder_pictures.cpp ${DODER_PICTURES_QRC}
    DEPENDS ${DODER_DRAWN} ${DODER_PICTURES_QRC}
    VERBATIM)

# The sounds are large: rcc writes them straight into an object file.
add_custom_command(
    OUTPUT ${DODER_GEN}/music.wav
    COMMAND $<TARGET_FILE:musicgen> --calm ${DODER_GEN}/music.wav
    DEPENDS musicgen
    COMMENT "Synthesising Doder's background music"
    VERBATIM)
add_custom_command(
    OUTPUT ${DODER_GEN}/narration.wav
    COMMAND espeak-ng -v cmn -s 130 -f ${DODER_RES}/instruction.txt -w ${DODER_GEN}/narration.wav
    DEPENDS ${DODER_RES}/instruction.txt
    COMMENT "Speaking Doder's narration"
    VERBATIM)
set(DODER_SOUNDS_QRC_TEXT "<RCC><qresource prefix=\"/\">
<file alias=\"MUSIC/169\">${DODER_GEN}/music.wav</file>
<file alias=\"MUSIC/170\">${DODER_GEN}/narration.wav</file>
<file alias=\"TEXT/instruction\">${DODER_RES}/instruction.txt</file>
</qresource></RCC>
")
set(DODER_SOUNDS_QRC ${DODER_GEN}/doder_sounds.qrc)
# Both lists are rewritten only when they change, so a second build does nothing.
file(MAKE_DIRECTORY ${DODER_GEN})
foreach(qrc PICTURES SOUNDS)
    set(old "")
    if(EXISTS ${DODER_${qrc}_QRC})
        file(READ ${DODER_${qrc}_QRC} old)
    endif()
    if(NOT "${old}" STREQUAL "${DODER_${qrc}_QRC_TEXT}")
        file(WRITE ${DODER_${qrc}_QRC} "${DODER_${qrc}_QRC_TEXT}")
    endif()
endforeach()
qt5_add_big_resources(DODER_SOUNDS_OBJECTS ${DODER_SOUNDS_QRC})

# Qt's own texts (the instruction text's context menu) in Chinese, as in the
# trainer and the updater.
qt_chinese_translation(doder_qm ${DODER_GEN} DODER_QM_RCC)

add_library(doder_resources STATIC ${DODER_GEN}/qrc_doder_pictures.cpp ${DODER_QM_RCC} ${DODER_SOUNDS_OBJECTS})
target_link_libraries(doder_resources PUBLIC Qt5::Core)
