# Runs a Qt Test program under Wine in a Unix locale of its own, from which Wine takes the
# Windows user's and display language: the locale made with localedef into a folder of the test's
# (LOCPATH), so that the machine need not have it generated. Qt Test's log is printed as
# RunWineQtTest.cmake prints it.
# -DEXE=<program> -DLOG=<log file> -DLOCALE=<de_DE.UTF-8> -DLOCALES=<folder> [-DARGS=<a|b>]
string(REGEX MATCH "^[^.]+" sSource "${LOCALE}")
if(NOT EXISTS ${LOCALES}/${LOCALE})
  file(MAKE_DIRECTORY ${LOCALES})
  execute_process(COMMAND localedef -i ${sSource} -f UTF-8 ${LOCALES}/${LOCALE}
                  RESULT_VARIABLE iResult ERROR_VARIABLE sError)
  # localedef warns (status 1) about things that do not matter here; the folder is what counts.
  if(NOT EXISTS ${LOCALES}/${LOCALE})
    message(FATAL_ERROR "localedef could not make ${LOCALE} (${iResult}): ${sError} "
                        "(Debian package locales)")
  endif()
endif()
set(ENV{LOCPATH} ${LOCALES})
set(ENV{LC_ALL} ${LOCALE})
set(ENV{LANG} ${LOCALE})
string(REPLACE "|" ";" aArgs "${ARGS}")
execute_process(COMMAND wine ${EXE} ${aArgs} -o ${LOG},txt RESULT_VARIABLE iResult)
if(EXISTS ${LOG})
  file(READ ${LOG} sLog)
  message("${sLog}")
endif()
if(NOT iResult EQUAL 0)
  message(FATAL_ERROR "${EXE} in ${LOCALE} ended with ${iResult}")
endif()
