# Install layout (GNU folders) and the Debian package made from it with CPack.

set(VZ_APP_ID org.vezuvuzid.VeZuvuzid)

install(TARGETS ve-zuvuzid ve-zuvuzid-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES "resources/VE Zuvuzid.png" DESTINATION ${VZ_INSTALL_DATADIR})
install(FILES resources/examples/raduno-delle-colline-2026.vqr.json resources/examples/meta-lines.txt
              resources/examples/raduno-delle-colline-2026-iscritti.csv resources/examples/README.md
        DESTINATION ${VZ_INSTALL_DATADIR}/examples)

# The user guide and its pictures, opened with F1.
install(DIRECTORY docs/ DESTINATION ${VZ_INSTALL_DATADIR}/doc FILES_MATCHING PATTERN "*.md" PATTERN "*.png")
install(FILES resources/${VZ_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES resources/${VZ_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The event file type (*.vqr.json), which the desktop entry opens with the program.
install(FILES resources/${VZ_APP_ID}.mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME ${VZ_APP_ID}.xml)

# The manual pages and the changelog go compressed, without a time stamp in the gzip header, so
# that the package is the same whenever it is built.
find_program(VZ_GZIP gzip REQUIRED)
set(_vz_compressed)
foreach(_source IN ITEMS man/ve-zuvuzid.1 man/ve-zuvuzid-cli.1 debian/changelog)
    get_filename_component(_name ${_source} NAME)
    set(_out ${CMAKE_BINARY_DIR}/compressed/${_name}.gz)
    add_custom_command(OUTPUT ${_out}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/compressed
        COMMAND ${VZ_GZIP} -9 -n -c ${CMAKE_SOURCE_DIR}/resources/${_source} > ${_out}
        DEPENDS ${CMAKE_SOURCE_DIR}/resources/${_source} VERBATIM)
    list(APPEND _vz_compressed ${_out})
endforeach()
add_custom_target(vz_compressed_docs ALL DEPENDS ${_vz_compressed})
install(FILES ${CMAKE_BINARY_DIR}/compressed/ve-zuvuzid.1.gz ${CMAKE_BINARY_DIR}/compressed/ve-zuvuzid-cli.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_BINARY_DIR}/compressed/changelog.gz resources/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/ve-zuvuzid)
# The PNG sizes are rendered from the SVG: rsvg-convert -w N -h N ve-zuvuzid.svg -o ve-zuvuzid-N.png
install(FILES resources/icons/ve-zuvuzid.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${VZ_APP_ID}.svg)
foreach(_size IN ITEMS 32 48 64 128 256)
    install(FILES resources/icons/ve-zuvuzid-${_size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps RENAME ${VZ_APP_ID}.png)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ve-zuvuzid)
set(CPACK_PACKAGE_VENDOR "VE Zuvuzid")
set(CPACK_PACKAGE_CONTACT "VE Zuvuzid maintainers <maintainers@ve-zuvuzid.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "scoring and ranking station for one-day team driving events")
# The extended description, one line of the control file each (CPack indents them and puts the
# summary first): Debian wants them within 80 characters.
set(CPACK_PACKAGE_DESCRIPTION "Reads every crew's results from a QR code with a keyboard-type scanner,
scores the obstacle trial by hand and shows six rankings full-screen or
writes them to a PDF. Everything about an event lives in one file,
rewritten safely after every change. With ve-zuvuzid-cli (the file checks
and rankings from a shell) and a sample event.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The Qt, libcsv and C++ runtime packages come from the linked libraries (dpkg-shlibdeps); the
# fonts are the ones the screens and the PDF are laid out with.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation")
# Qt's translation of its own dialogs and buttons ("Sì", "No", "Annulla"): without it they are in
# English, the rest works.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_STRIP_FILES ON)
include(CPack)
