# Installing Corvane like any desktop program: the executable, its help pages,
# a menu entry that opens session files, the icon, the manual page and bash
# completion; and the Debian package CPack builds from the same rules
# (`cpack -G DEB` in the build folder, or scripts/package).
include(GNUInstallDirs)

set(corvane_packaging ${CMAKE_SOURCE_DIR}/packaging)
set(corvane_generated ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${corvane_generated})
set(CORVANE_HELP_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/corvane/help)

# The program finds its installed help pages relative to its own folder, so the
# installed tree works under any prefix.
file(RELATIVE_PATH corvane_help_relative ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${CORVANE_HELP_INSTALL_DIR})
set_source_files_properties(${CMAKE_SOURCE_DIR}/src/app/InstallPaths.cpp PROPERTIES
  COMPILE_DEFINITIONS "CORVANE_HELP_RELATIVE=\"${corvane_help_relative}\"")

install(TARGETS corvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/src/ui/help/ DESTINATION ${CORVANE_HELP_INSTALL_DIR})

# Manual page and changelog, compressed as Debian wants them (gzip -n keeps the
# output the same from build to build).
configure_file(${corvane_packaging}/corvane.1 ${corvane_generated}/corvane.1 @ONLY)
set(corvane_gzipped)
foreach(pair "${corvane_generated}/corvane.1|corvane.1.gz"
             "${corvane_packaging}/changelog|changelog.gz")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 input)
  list(GET pair 1 output)
  add_custom_command(OUTPUT ${corvane_generated}/${output}
    COMMAND sh -c "gzip -9nc \"$0\" > \"$1\"" ${input} ${corvane_generated}/${output}
    DEPENDS ${input} VERBATIM)
  list(APPEND corvane_gzipped ${corvane_generated}/${output})
endforeach()
add_custom_target(corvane_docs ALL DEPENDS ${corvane_gzipped})
install(FILES ${corvane_generated}/corvane.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${corvane_packaging}/copyright ${corvane_generated}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The changelog's newest entry names the version being built.
file(STRINGS ${corvane_packaging}/changelog corvane_changelog_top LIMIT_COUNT 1)
if(NOT corvane_changelog_top MATCHES "^corvane \\(${PROJECT_VERSION}\\)")
  message(WARNING "packaging/changelog starts with \"${corvane_changelog_top}\": "
                  "add an entry for version ${PROJECT_VERSION}")
endif()

install(FILES ${corvane_packaging}/corvane.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME corvane)

# The desktop side: only a program with its main window gets a menu entry.
if(TARGET corvane_ui)
  install(FILES ${corvane_packaging}/corvane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${corvane_packaging}/corvane-mime.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME corvane.xml)
  set(corvane_icons ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
  install(FILES ${corvane_packaging}/corvane.svg DESTINATION ${corvane_icons}/scalable/apps)

  # Bitmap sizes for the desktops and panels that want them, drawn from the SVG.
  find_program(CORVANE_RSVG_CONVERT rsvg-convert)
  if(CORVANE_RSVG_CONVERT)
    set(corvane_pngs)
    foreach(size 16 22 24 32 48 64 128 256)
      set(png ${corvane_generated}/icons/${size}x${size}/apps/corvane.png)
      add_custom_command(OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${corvane_generated}/icons/${size}x${size}/apps
        COMMAND ${CORVANE_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${corvane_packaging}/corvane.svg
        DEPENDS ${corvane_packaging}/corvane.svg VERBATIM)
      list(APPEND corvane_pngs ${png})
    endforeach()
    add_custom_target(corvane_icons ALL DEPENDS ${corvane_pngs})
    install(DIRECTORY ${corvane_generated}/icons/ DESTINATION ${corvane_icons}
            FILES_MATCHING PATTERN "*.png")
  else()
    message(STATUS "rsvg-convert not found (Debian: librsvg2-bin): only the SVG icon is installed")
  endif()
endif()

# The installed tree, checked from a temporary prefix.
add_test(NAME install_tree
  COMMAND ${corvane_packaging}/check-install ${CMAKE_BINARY_DIR} $<IF:$<TARGET_EXISTS:corvane_ui>,ui,cli>)
set_tests_properties(install_tree PROPERTIES LABELS install TIMEOUT 120)

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvane)
set(CPACK_PACKAGE_VENDOR Brenlow)
set(CPACK_PACKAGE_CONTACT "Brenlow <support@brenlow.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "copy tables and query results from Oracle into SQLite")
# CPack puts the summary first; this is the extended description under it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Corvane logs on to an Oracle database and an SQLite file, browses both,
and copies tables, views and query results from Oracle into SQLite tables,
creating them with mapped column types when they do not exist. A copy can
run at once from its wizard or be saved as a session file and run again
later from the command line or a scheduled job.
.
It speaks Oracle's network protocol itself: no Oracle client software is
needed.")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://brenlow.example/corvane/")
set(CPACK_DEBIAN_PACKAGE_SECTION database)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
