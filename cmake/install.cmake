# Install and packages. On Unix: the executable, the six names as symbolic
# links to it, one man page for the six commands (the other five names link
# to it), the page of mcconv, its bash completion and the README. On
# Windows: mcconv.exe, the six names as copies of it, and the README.
list(GET CONVERTER_COMMANDS 0 man_page)

if(WIN32)
  install(PROGRAMS $<TARGET_FILE:${CONVERTER_EXECUTABLE}> DESTINATION .)
  foreach(command IN LISTS CONVERTER_COMMANDS)
    install(PROGRAMS $<TARGET_FILE:${CONVERTER_EXECUTABLE}> DESTINATION .
            RENAME ${command}${CMAKE_EXECUTABLE_SUFFIX})
  endforeach()
  install(FILES README.md DESTINATION .)
else()
  install(TARGETS ${CONVERTER_EXECUTABLE} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES man/${man_page}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  # The front end's page carries the version from project().
  configure_file(man/mcconv.1 ${CMAKE_BINARY_DIR}/man/mcconv.1 @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/man/mcconv.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES completion/mcconv.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
          RENAME mcconv)
  install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # Links are made at install time, so that DESTDIR and --prefix are honoured.
  foreach(command IN LISTS CONVERTER_COMMANDS)
    install(CODE "
      set(root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
      message(STATUS \"Installing: \${root}/${CMAKE_INSTALL_BINDIR}/${command} -> ${CONVERTER_EXECUTABLE}\")
      file(CREATE_LINK ${CONVERTER_EXECUTABLE} \"\${root}/${CMAKE_INSTALL_BINDIR}/${command}\" SYMBOLIC)
      if(NOT \"${command}\" STREQUAL \"${man_page}\")
        file(CREATE_LINK ${man_page}.1 \"\${root}/${CMAKE_INSTALL_MANDIR}/man1/${command}.1\" SYMBOLIC)
      endif()
    ")
  endforeach()
endif()

# The web page, built by the web preset, goes into every package as
# mcconv-web.zip; where it was not built, it is left out with a note.
set(CONVERTER_WEB_DIR "${PROJECT_SOURCE_DIR}/build-web/mcconv-web" CACHE PATH
    "The web page's folder (cmake --workflow --preset web), zipped into the packages")
if(WIN32)
  set(web_destination .)
else()
  set(web_destination ${CMAKE_INSTALL_DATADIR}/mcconv)
endif()
find_package(Python3 COMPONENTS Interpreter QUIET)
install(CODE "
  set(page \"${CONVERTER_WEB_DIR}\")
  if(EXISTS \"\${page}/index.html\" AND NOT \"${Python3_EXECUTABLE}\" STREQUAL \"\")
    set(zip \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${web_destination}/mcconv-web.zip\")
    message(STATUS \"Installing: \${zip}\")
    execute_process(COMMAND \"${Python3_EXECUTABLE}\" \"${PROJECT_SOURCE_DIR}/cmake/deterministic_zip.py\"
                    \"\${zip}\" \"\${page}\" mcconv-web RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR \"cannot zip the web page\")
    endif()
  else()
    message(STATUS \"No web page at \${page} (cmake --workflow --preset web): mcconv-web.zip left out\")
  endif()
")

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "mcconv developers")
set(CPACK_PACKAGE_CONTACT "mcconv developers <maintainers@users.noreply.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION "One executable started under six command names (objzep6, objzemzt,
p6zeobj, p6zemzt, mztzeobj, mztzep6) converts 8-bit machine-code files between the obj,
p6 and mzt formats, keeping the attribute, both addresses and every data byte.")
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME windows-x86_64)
else()
  set(CPACK_GENERATOR TGZ DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)
