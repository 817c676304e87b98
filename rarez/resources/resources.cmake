# Doder's own resources, made at build time: the pictures and button faces
# drawn by resgen from pictures.txt, the background music synthesised by
# musicgen, and the narration spoken by espeak-ng from the instruction text.
# The static library "doder_resources" holds them; a program pulls them in
# with Q_INIT_RESOURCE(doder_pictures) and Q_INIT_RESOURCE(doder_sounds).
set(DODER_RES ${CMAKE_CURRENT_SOURCE_DIR}/resources)
set(DODER_GEN ${CMAKE_CURRENT_BINARY_DIR}/generated)
set(DODER_FONT /usr/share/fonts/truetype/wqy/wqy-microhei.ttc)

set(DODER_PICTURES_QRC ${DODER_GEN}/doder_pictures.qrc)
add_custom_command(
    OUTPUT ${DODER_PICTURES_QRC}
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
            $<TARGET_FILE:resgen> ${DODER_FONT} ${DODER_GEN}/pictures ${DODER_PICTURES_QRC} ${DODER_RES}/pictures.txt
    DEPENDS resgen ${DODER_RES}/pictures.txt
    COMMENT "Drawing Doder's pictures"
    VERBATIM)
add_custom_command(
    OUTPUT ${DODER_GEN}/qrc_doder_pictures.cpp
    COMMAND Qt5::rcc --name doder_pictures -o ${DODER_GEN}/qrc_doder_pictures.cpp ${DODER_PICTURES_QRC}
    DEPENDS ${DODER_PICTURES_QRC}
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
set(DODER_SOUNDS_QRC ${DODER_GEN}/doder_sounds.qrc)
file(MAKE_DIRECTORY ${DODER_GEN})
set(DODER_SOUNDS_QRC_TEXT "<RCC><qresource prefix=\"/\">
<file alias=\"MUSIC/169\">${DODER_GEN}/music.wav</file>
<file alias=\"MUSIC/170\">${DODER_GEN}/narration.wav</file>
<file alias=\"TEXT/instruction\">${DODER_RES}/instruction.txt</file>
</qresource></RCC>
")
# Rewritten only when it changes, so that a second build does nothing.
if(EXISTS ${DODER_SOUNDS_QRC})
    file(READ ${DODER_SOUNDS_QRC} DODER_SOUNDS_QRC_OLD)
endif()
if(NOT "${DODER_SOUNDS_QRC_OLD}" STREQUAL "${DODER_SOUNDS_QRC_TEXT}")
    file(WRITE ${DODER_SOUNDS_QRC} "${DODER_SOUNDS_QRC_TEXT}")
endif()
qt5_add_big_resources(DODER_SOUNDS_OBJECTS ${DODER_SOUNDS_QRC})

add_library(doder_resources STATIC ${DODER_GEN}/qrc_doder_pictures.cpp ${DODER_SOUNDS_OBJECTS})
target_link_libraries(doder_resources PUBLIC Qt5::Core)
