# The operator's program in the operator's language: Qt's translation tools over the GUI's
# sources. English is the language of the sources; each other language has a .ts file under
# ui/translations. The target update_translations (lupdate) brings the .ts files up to date with
# the sources; lrelease makes the .qm files as part of the build.
#
# A new language: add ui/translations/kelvo_<language>.ts to KELVO_TRANSLATIONS below, build the
# target update_translations (it creates the file), translate it (Qt Linguist, or by hand), and
# build as usual: the program then speaks it (--language takes the name from the file's).
find_package(Qt6 REQUIRED COMPONENTS LinguistTools)

set(KELVO_TRANSLATIONS
    ${PROJECT_SOURCE_DIR}/ui/translations/kelvo_de.ts
    ${PROJECT_SOURCE_DIR}/ui/translations/kelvo_fr.ts
    ${PROJECT_SOURCE_DIR}/ui/translations/kelvo_es.ts)
# Read by the check that every shipped language is complete (tests/).
set(KELVO_TRANSLATIONS ${KELVO_TRANSLATIONS} CACHE INTERNAL "The .ts files of the GUI")
# Their languages ("de;fr;es"), for the checks of what the release and the packages carry.
set(aLanguages ${KELVO_TRANSLATIONS})
list(TRANSFORM aLanguages REPLACE ".*/kelvo_([^/]+)\\.ts$" "\\1")
set(KELVO_LANGUAGES ${aLanguages} CACHE INTERNAL "The languages besides English")
# The program speaks English and these (--language takes their names).
list(JOIN aLanguages "," sLanguages)
target_compile_definitions(kelvo_gui PRIVATE KELVO_LANGUAGES="${sLanguages}")

# Every source file of the GUI, the program entry and the other platform's files included, so that
# the .ts files are the same whichever platform updates them.
file(GLOB aGuiSources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/ui/*.cpp ${PROJECT_SOURCE_DIR}/ui/*.h)
set(KELVO_TRANSLATED_SOURCES ${aGuiSources} CACHE INTERNAL "The sources that lupdate reads")
# No source locations in the .ts files: they would change with every edit of the sources.
set(KELVO_LUPDATE_OPTIONS -locations none CACHE INTERNAL "lupdate's options")
qt_add_lupdate(kelvo-firmware-update
  TS_FILES ${KELVO_TRANSLATIONS}
  SOURCES ${KELVO_TRANSLATED_SOURCES}
  OPTIONS ${KELVO_LUPDATE_OPTIONS} -no-obsolete)

# Windows: the .qm files compiled into the program as resources (:/i18n), together with Qt's
# own; elsewhere installed beside the program, where it finds them from its own folder, in the
# build folder as well as installed.
set(KELVO_QM_FOLDER share/kelvo-firmware-update/translations)
if(NOT WIN32)
  foreach(sTs ${KELVO_TRANSLATIONS})
    set_source_files_properties(${sTs} PROPERTIES
      OUTPUT_LOCATION ${PROJECT_BINARY_DIR}/${KELVO_QM_FOLDER})
  endforeach()
endif()
qt_add_lrelease(kelvo-firmware-update
  TS_FILES ${KELVO_TRANSLATIONS}
  QM_FILES_OUTPUT_VARIABLE aQmFiles
  OPTIONS -silent)
if(WIN32)
  # In the windows' library, so that its tests find them where the program does.
  qt_add_resources(kelvo_gui kelvo_translations PREFIX /i18n
                   BASE ${CMAKE_CURRENT_BINARY_DIR} FILES ${aQmFiles})
  target_compile_definitions(kelvo_gui PRIVATE KELVO_TRANSLATIONS_FOLDER=":/i18n")
  set(KELVO_QM_TEST_FOLDER ":/i18n" CACHE INTERNAL "")
  # Qt's own texts in the same languages, beside ours: from Qt's prefix where it has them, else
  # from Debian's translations of the same Qt version (qt6-translations-l10n).
  find_path(KELVO_QT_QM_FOLDER qtbase_de.qm
            HINTS ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_TRANSLATIONS} /usr/share/qt6/translations
            NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)
  if(NOT KELVO_QT_QM_FOLDER)
    message(FATAL_ERROR "Qt's own translations (qtbase_de.qm) were not found in Qt's prefix or in "
                        "/usr/share/qt6/translations (Debian package qt6-translations-l10n)")
  endif()
  set(aQtQmFiles ${aLanguages})
  list(TRANSFORM aQtQmFiles REPLACE "(.+)" "${KELVO_QT_QM_FOLDER}/qtbase_\\1.qm")
  qt_add_resources(kelvo_gui kelvo_qt_translations PREFIX /i18n BASE ${KELVO_QT_QM_FOLDER}
                   FILES ${aQtQmFiles})
else()
  include(GNUInstallDirs)
  file(RELATIVE_PATH sQmFolder /${CMAKE_INSTALL_BINDIR} /${KELVO_QM_FOLDER})
  target_compile_definitions(kelvo_gui PRIVATE KELVO_TRANSLATIONS_FOLDER="${sQmFolder}")
  install(FILES ${aQmFiles} DESTINATION ${KELVO_QM_FOLDER} COMPONENT kelvo-firmware-update)
  # The folder of the .qm files in the build tree, for the GUI tests.
  set(KELVO_QM_TEST_FOLDER ${PROJECT_BINARY_DIR}/${KELVO_QM_FOLDER} CACHE INTERNAL "")
endif()
