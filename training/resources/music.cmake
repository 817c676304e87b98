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
