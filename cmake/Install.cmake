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
set(CPACK_PACKAGE_DESCRIPTION "Reads every crew's results from a QR code with a keyboard-type\n\
scanner, scores the obstacle trial by hand and shows six rankings full-screen or\n\
writes them to a PDF. Everything about an event lives in one file, rewritten\n\
safely after every change. With ve-zuvuzid-cli (the file checks and rankings\n\
from a shell) and a sample event.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The Qt, libcsv and C++ runtime packages come from the linked libraries (dpkg-shlibdeps); the
# fonts are the ones the screens and the PDF are laid out with.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation")
set(CPACK_STRIP_FILES ON)
include(CPack)
