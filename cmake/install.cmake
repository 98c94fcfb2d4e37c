# Install and packages. On Unix: the executable, the six names as symbolic
# links to it, one man page for the six commands (the other five names link
# to it), the page of mcconv, its bash completion, the README, the licence
# and the changelog. On Windows: mcconv.exe, the six names as copies of it,
# the README, LICENSE and NEWS.md. Both: the web page as mcconv-web.zip.
list(GET CONVERTER_COMMANDS 0 man_page)
set(CONVERTER_MAINTAINER "the mcconv authors <mcconv@users.noreply.github.com>")

if(WIN32)
  install(PROGRAMS $<TARGET_FILE:${CONVERTER_EXECUTABLE}> DESTINATION .)
  foreach(command IN LISTS CONVERTER_COMMANDS)
    install(PROGRAMS $<TARGET_FILE:${CONVERTER_EXECUTABLE}> DESTINATION .
            RENAME ${command}${CMAKE_EXECUTABLE_SUFFIX})
  endforeach()
  install(FILES README.md LICENSE NEWS.md DESTINATION .)
else()
  install(TARGETS ${CONVERTER_EXECUTABLE} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # Manual pages carry the version from project() and are installed
  # compressed, as distributions expect; gzip -n stores no name or time, so
  # the same page always gives the same bytes. So does the changelog.
  set(man_dir ${CMAKE_BINARY_DIR}/man)
  set(compressed)
  foreach(page ${man_page} mcconv)
    configure_file(man/${page}.1 ${man_dir}/${page}.1 @ONLY)
    list(APPEND compressed ${man_dir}/${page}.1.gz)
  endforeach()
  list(APPEND compressed ${man_dir}/changelog.gz)
  # The changelog is NEWS.md in the form Debian wants for a native package.
  find_package(Python3 COMPONENTS Interpreter REQUIRED)
  add_custom_command(OUTPUT ${compressed}
    COMMAND gzip -9nc ${man_page}.1 > ${man_page}.1.gz
    COMMAND gzip -9nc mcconv.1 > mcconv.1.gz
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/packaging/debian_changelog.py
            ${PROJECT_SOURCE_DIR}/NEWS.md ${PROJECT_NAME} ${CONVERTER_MAINTAINER} > changelog
    COMMAND gzip -9nf changelog
    DEPENDS ${man_dir}/${man_page}.1 ${man_dir}/mcconv.1 ${PROJECT_SOURCE_DIR}/NEWS.md
            ${PROJECT_SOURCE_DIR}/packaging/debian_changelog.py
    WORKING_DIRECTORY ${man_dir}
    VERBATIM)
  add_custom_target(compressed_documents ALL DEPENDS ${compressed})
  install(FILES ${man_dir}/${man_page}.1.gz ${man_dir}/mcconv.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES completion/mcconv.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
          RENAME mcconv)
  # README, the licence in Debian's machine-readable form, and the changelog.
  install(FILES README.md LICENSE packaging/copyright ${man_dir}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # lintian's overrides belong in the .deb alone, not in an install under
  # /usr/local or /opt: cpack says when it is making the .deb (see below).
  # file(INSTALL) puts DESTDIR in front by itself.
  install(CODE "
    if(\"\$ENV{MCCONV_PACKAGING_DEB}\")
      file(INSTALL \"${PROJECT_SOURCE_DIR}/packaging/lintian-overrides\"
           DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/lintian/overrides\"
           RENAME ${PROJECT_NAME})
    endif()
  ")
  # Links are made at install time, so that DESTDIR and --prefix are honoured.
  foreach(command IN LISTS CONVERTER_COMMANDS)
    install(CODE "
      set(root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
      message(STATUS \"Installing: \${root}/${CMAKE_INSTALL_BINDIR}/${command} -> ${CONVERTER_EXECUTABLE}\")
      file(CREATE_LINK ${CONVERTER_EXECUTABLE} \"\${root}/${CMAKE_INSTALL_BINDIR}/${command}\" SYMBOLIC)
      if(NOT \"${command}\" STREQUAL \"${man_page}\")
        file(CREATE_LINK ${man_page}.1.gz \"\${root}/${CMAKE_INSTALL_MANDIR}/man1/${command}.1.gz\" SYMBOLIC)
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
find_package(Python3 COMPONENTS Interpreter QUIET)  # on Windows builds too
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
set(CPACK_PACKAGE_VENDOR "the mcconv authors")
set(CPACK_PACKAGE_CONTACT "${CONVERTER_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
# Lines of at most 80 characters, as Debian's control file wants them.
set(CPACK_PACKAGE_DESCRIPTION "mcconv inspects, converts, splits and joins 8-bit machine-code files in
the obj, p6 and mzt formats, keeping the attribute, both addresses and
every data byte. Under six command names (objzep6, objzemzt, p6zeobj,
p6zemzt, mztzeobj, mztzep6) it converts one file by fixed, unchanging rules.
It also writes a record as the cassette's sound, to play into a real
machine, and reads recordings of old cassettes back.")
# Read by cpack when it makes each package, not when the build is
# configured: the web page may have been built since, and the .deb alone
# carries lintian's overrides. A .deb counts what it holds, links as links.
configure_file(cmake/cpack_project_config.cmake.in ${CMAKE_BINARY_DIR}/cpack_project_config.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/cpack_project_config.cmake)
if(NOT WIN32)
  find_package(Python3 COMPONENTS Interpreter QUIET)
  configure_file(cmake/deb_post_build.cmake.in ${CMAKE_BINARY_DIR}/deb_post_build.cmake @ONLY)
  set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_BINARY_DIR}/deb_post_build.cmake)
endif()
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
