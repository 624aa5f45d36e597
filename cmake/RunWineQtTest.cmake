# Runs a Qt Test program under Wine: Qt Test's log goes to a file there (under Wine its standard
# output stays empty), which is printed afterwards, so that ctest shows what failed.
# -DEXE=<program> -DLOG=<log file> [-DARGS=<a|b>] [-DLOCALE=<de_DE.UTF-8> -DLOCALES=<folder>]
# With LOCALE the program runs in that Unix locale, from which Wine takes the Windows user's and
# display language: the locale is made with localedef into a folder of the test's (LOCPATH), so
# that the machine need not have it generated.
if(LOCALE)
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
endif()
string(REPLACE "|" ";" aArgs "${ARGS}")
execute_process(COMMAND wine ${EXE} ${aArgs} -o ${LOG},txt RESULT_VARIABLE iResult)
if(EXISTS ${LOG})
  file(READ ${LOG} sLog)
  message("${sLog}")
endif()
if(NOT iResult EQUAL 0)
  message(FATAL_ERROR "${EXE} ${LOCALE} ended with ${iResult}")
endif()
