# The tarball and the Debian package (make package, or cpack in the build
# folder). The door goes to games/, as for any game, and the sysop's tool to
# bin/, on root's PATH; the man pages and the
# changelog are compressed as Debian ships them; dpkg-shlibdeps works out the
# libraries the programs need.

if(DEFINED ENV{DEBEMAIL})
  set(maintainer_default "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
else()
  set(maintainer_default "Pawnshop maintainers <maintainers@users.noreply.c-seed-9f70e8d6.example>")
endif()
set(PAWNSHOP_MAINTAINER "${maintainer_default}" CACHE STRING
    "The packages' maintainer, as Name <address> (default: DEBFULLNAME and DEBEMAIL at the first configure)")

# gzip -n: no name or time stamp inside, so the same tree gives the same package.
set(compressed_docs "")
foreach(doc docs/pawnshop.1 docs/pawnshop-admin.1 changelog)
  get_filename_component(name ${doc} NAME)
  if(doc STREQUAL "changelog")
    set(input ${CMAKE_BINARY_DIR}/packaging/changelog)
    configure_file(packaging/changelog.in ${input} @ONLY)
  else()
    set(input ${CMAKE_SOURCE_DIR}/${doc})
  endif()
  set(output ${CMAKE_BINARY_DIR}/packaging/${name}.gz)
  add_custom_command(OUTPUT ${output} COMMAND gzip -9nc ${input} > ${output} DEPENDS ${input} VERBATIM)
  list(APPEND compressed_docs ${output})
endforeach()
add_custom_target(compressed-docs ALL DEPENDS ${compressed_docs})

# Installing (and cpack) takes what is built and does not build the tests first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
include(GNUInstallDirs)
install(TARGETS pawnshop RUNTIME DESTINATION ${PAWNSHOP_GAMESDIR})
if(TARGET pawnshop-admin)
  install(TARGETS pawnshop-admin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(FILES ${CMAKE_BINARY_DIR}/packaging/pawnshop.1.gz ${CMAKE_BINARY_DIR}/packaging/pawnshop-admin.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES docs/BRIMOX1.DAT.example README.md packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The README's pages of reference beside it.
install(FILES docs/telnet.md docs/troubleshooting.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The examples name the door where this install puts it, and the prefix is
# known only as it installs (cmake --install --prefix, the .deb's /usr). The
# tarball is staged below the build folder: unpacked, it is meant for /usr/local.
set(example_sources docs/examples/pawnshop@.service docs/examples/pawnshop.xinetd docs/examples/pawnshop-mosh
                    docs/examples/varn-standin docs/examples/varn-standin.env)
set(examples_made ${CMAKE_BINARY_DIR}/packaging/examples)
install(CODE "
  set(prefix \"\${CMAKE_INSTALL_PREFIX}\")
  string(FIND \"\${prefix}/\" \"${CMAKE_BINARY_DIR}/\" staged)
  if(staged EQUAL 0)
    set(prefix /usr/local)
  endif()
  set(door \"${PAWNSHOP_GAMESDIR}/pawnshop\")
  if(NOT IS_ABSOLUTE \"\${door}\")
    set(door \"\${prefix}/\${door}\")
  endif()
  set(admin \"\${prefix}/${CMAKE_INSTALL_BINDIR}/pawnshop-admin\")
  foreach(example ${example_sources})
    file(READ \"${CMAKE_SOURCE_DIR}/\${example}\" text)
    string(REPLACE /usr/games/pawnshop \"\${door}\" text \"\${text}\")
    string(REPLACE /usr/bin/pawnshop-admin \"\${admin}\" text \"\${text}\")
    get_filename_component(name \"\${example}\" NAME)
    file(WRITE \"${examples_made}/\${name}\" \"\${text}\")
  endforeach()
")
install(FILES docs/examples/pawnshop.socket ${examples_made}/pawnshop@.service ${examples_made}/pawnshop.xinetd
              ${examples_made}/pawnshop-mosh ${examples_made}/varn-standin ${examples_made}/varn-standin.env
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
# The browser page without its node_modules: `npm ci` there fetches them.
install(FILES docs/examples/web/index.html docs/examples/web/terminal.js docs/examples/web/package.json
              docs/examples/web/package-lock.json docs/examples/web/serve.sh
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples/web)
install(FILES docs/hosts/enigma.md docs/hosts/synchronet.md DESTINATION ${CMAKE_INSTALL_DOCDIR}/hosts)

set(CPACK_PACKAGE_NAME pawnshop)
set(CPACK_PACKAGE_VENDOR "Pawnshop maintainers")
set(CPACK_PACKAGE_CONTACT "${PAWNSHOP_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "door for the BBS door game VARN: Tam's pawn shop")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Tam's Pawn Shop is an add-on door for VARN, a BBS door game. VARN starts
it for one caller on one node; the caller visits the pawn shop kept by Tam,
a strong warrior, to look at the four items on offer, buy one, sell a weapon
or armour, move gold between hand and bank, view the player's statistics,
tell Tam a tip or attack Tam, and then returns to VARN. The door reads VARN's
drop file and player file and writes the caller's record back.
.
The package also holds pawnshop-admin, the sysop's tool for a demo to play
locally, VARN's player records, the door's visit register and the check of a
node's configuration.")
set(CPACK_GENERATOR "TGZ;DEB")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PAWNSHOP_MAINTAINER}")
# comm, as for BBS software: a games section would keep the sysop's tool out of /usr/bin.
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
include(CPack)
