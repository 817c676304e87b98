# The default background music: synthesised at build time by musicgen and
# copied into the program folder's "resource/music/", where the default
# music list of a new user points.
set(MUSIC_GEN_DIR ${CMAKE_CURRENT_BINARY_DIR}/music)
set(MUSIC_STAMP ${CMAKE_CURRENT_BINARY_DIR}/music.stamp)
add_custom_command(
    OUTPUT ${MUSIC_STAMP}
    COMMAND $<TARGET_FILE:musicgen> ${MUSIC_GEN_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${MUSIC_GEN_DIR} ${PROGRAM_DIR}/resource/music
    COMMAND ${CMAKE_COMMAND} -E touch ${MUSIC_STAMP}
    DEPENDS musicgen
    COMMENT "Synthesising the default background music"
    VERBATIM)
add_custom_target(default_music ALL DEPENDS ${MUSIC_STAMP})

# The exercises' prompt tick and rhythm clap and the memory drills' answer
# sounds, synthesised the same way and compiled in as ":/sounds/ta",
# ":/sounds/pai", ":/sounds/anwserOK" and ":/sounds/anwserError".
set(SOUNDS_GEN_DIR ${CMAKE_CURRENT_BINARY_DIR}/sounds)
set(SOUNDS_QRC ${CMAKE_CURRENT_BINARY_DIR}/sounds.qrc)
file(CONFIGURE OUTPUT ${SOUNDS_QRC} CONTENT
    "<RCC><qresource prefix=\"/sounds\"><file alias=\"ta\">sounds/ta</file><file alias=\"pai\">sounds/pai</file><file alias=\"anwserOK\">sounds/anwserOK</file><file alias=\"anwserError\">sounds/anwserError</file></qresource></RCC>\n")
add_custom_command(
    OUTPUT ${SOUNDS_GEN_DIR}/ta ${SOUNDS_GEN_DIR}/pai ${SOUNDS_GEN_DIR}/anwserOK ${SOUNDS_GEN_DIR}/anwserError
    COMMAND $<TARGET_FILE:musicgen> --effects ${SOUNDS_GEN_DIR}
    DEPENDS musicgen
    COMMENT "Synthesising the exercises' sounds"
    VERBATIM)
add_custom_command(
    OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/qrc_sounds.cpp
    COMMAND Qt5::rcc --name sounds -o ${CMAKE_CURRENT_BINARY_DIR}/qrc_sounds.cpp ${SOUNDS_QRC}
    DEPENDS ${SOUNDS_QRC} ${SOUNDS_GEN_DIR}/ta ${SOUNDS_GEN_DIR}/pai ${SOUNDS_GEN_DIR}/anwserOK
            ${SOUNDS_GEN_DIR}/anwserError
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    VERBATIM)
target_sources(trainer_resources PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/qrc_sounds.cpp)
