# The shell's generated resources: one style sheet per skin from one
# template, the trainer's translation compiled by lrelease, and Qt's own
# Chinese translation (qt_chinese_translation of the top-level file).
# Also puts the application font into the program folder.
find_package(Qt5LinguistTools 5.15 REQUIRED)

set(SHELL_GEN ${CMAKE_CURRENT_BINARY_DIR}/shell)
set(SHELL_QSS_TEMPLATE ${CMAKE_CURRENT_SOURCE_DIR}/qss/skin.qss.in)

# shell_skin(name light dark border hoverMiddle tabLight tabFirstStop sdxlLast focus)
function(shell_skin name LIGHT DARK BORDER HOVER_MID TAB_LIGHT TAB_FIRST_STOP SDXL_LAST FOCUS)
    configure_file(${SHELL_QSS_TEMPLATE} ${SHELL_GEN}/qss/${name}.qss @ONLY)
endfunction()
# Only the blue sheet has colours beyond its light and dark ones. The focus
# colour is a deep shade of the skin's own, dark enough to stand 3:1 or more
# against white and against the skin's window background (skin/* in
# images/shell.txt), which lies between its light and dark ones.
shell_skin(blue  "#88c6fb" "#0aa8fa" "#059ae8" "#059ae8" "#d5edf9" 0   "#67b7fb" "#063b5c")
shell_skin(pink  "#f899ad" "#fc335d" "#fc335d" "#fc335d" "#f899ad" 0.1 "#f899ad" "#6a0f26")
shell_skin(gold  "#fbc188" "#fb9a3c" "#fb9a3c" "#fb9a3c" "#fbc188" 0.1 "#fbc188" "#5c3409")
shell_skin(green "#34fdb4" "#0db97a" "#0db97a" "#0db97a" "#34fdb4" 0.1 "#34fdb4" "#04472f")
shell_skin(red   "#fd6464" "#b33737" "#b33737" "#b33737" "#fd6464" 0.1 "#fd6464" "#3d0b0b")

set(SHELL_TS ${CMAKE_CURRENT_SOURCE_DIR}/translations/Training_zh.ts)
set(SHELL_QM ${SHELL_GEN}/qm/Training_zh.qm)
add_custom_command(
    OUTPUT ${SHELL_QM}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${SHELL_GEN}/qm
    COMMAND Qt5::lrelease -silent ${SHELL_TS} -qm ${SHELL_QM}
    DEPENDS ${SHELL_TS}
    COMMENT "Compiling the trainer's translation"
    VERBATIM)

set(SHELL_QRC ${SHELL_GEN}/shell.qrc)
set(qrc "<RCC>\n<qresource prefix=\"/qss\">\n")
set(SHELL_QSS)
foreach(skin blue pink gold green red)
    string(APPEND qrc "<file alias=\"${skin}\">${SHELL_GEN}/qss/${skin}.qss</file>\n")
    list(APPEND SHELL_QSS ${SHELL_GEN}/qss/${skin}.qss)
endforeach()
string(APPEND qrc "</qresource>\n<qresource prefix=\"/qm\">\n")
string(APPEND qrc "<file alias=\"Training_zh\">${SHELL_QM}</file>\n")
string(APPEND qrc "</qresource>\n</RCC>\n")
# Written only when it changes, so a configure run alone rebuilds nothing.
file(CONFIGURE OUTPUT ${SHELL_QRC} CONTENT "${qrc}" @ONLY)

set(SHELL_RCC ${CMAKE_CURRENT_BINARY_DIR}/qrc_shell.cpp)
add_custom_command(
    OUTPUT ${SHELL_RCC}
    COMMAND Qt5::rcc --name shell -o ${SHELL_RCC} ${SHELL_QRC}
    DEPENDS ${SHELL_QRC} ${SHELL_QM} ${SHELL_QSS}
    VERBATIM)
qt_chinese_translation(shell_qt_qm ${SHELL_GEN} SHELL_QT_QM_RCC)
target_sources(trainer_resources PRIVATE ${SHELL_RCC} ${SHELL_QT_QM_RCC})

# "vemodft.dll" is a font despite its name; the trainer reads its family.
add_custom_command(
    OUTPUT ${PROGRAM_DIR}/vemodft.dll
    COMMAND ${CMAKE_COMMAND} -E copy ${FONT_FILE} ${PROGRAM_DIR}/vemodft.dll
    DEPENDS ${FONT_FILE}
    VERBATIM)
add_custom_target(shell_font ALL DEPENDS ${PROGRAM_DIR}/vemodft.dll)
add_dependencies(trainer_resources shell_font)
