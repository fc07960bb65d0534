# What desktops, manuals, shells and package tools look for beside the two
# programs, and `cpack -G DEB`, which builds txtmerge_<version>_amd64.deb.

# The day this version was released: the manual pages, the metainfo and the
# package's changelog give it.
set(TXTMERGE_RELEASE_DATE 2026-12-13)
set(TXTMERGE_MAINTAINER "txtmerge developers <txtmerge@example.com>")

# A package's changelog dates its entries as "Sun, 13 Dec 2026 00:00:00 +0000";
# the weekday comes from Sakamoto's method.
function(txtmerge_rfc5322_date iso_date result)
  string(REGEX MATCH "^([0-9]+)-0?([0-9]+)-0?([0-9]+)$" _match "${iso_date}")
  if(NOT _match)
    message(FATAL_ERROR "release date '${iso_date}' is not YYYY-MM-DD")
  endif()
  set(_year ${CMAKE_MATCH_1})
  set(_month ${CMAKE_MATCH_2})
  set(_day ${CMAKE_MATCH_3})
  set(_offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  math(EXPR _index "${_month} - 1")
  list(GET _offsets ${_index} _offset)
  set(_y ${_year})
  if(_month LESS 3)
    math(EXPR _y "${_y} - 1")
  endif()
  math(EXPR _weekday "(${_y} + ${_y} / 4 - ${_y} / 100 + ${_y} / 400 + ${_offset} + ${_day}) % 7")
  set(_weekdays Sun Mon Tue Wed Thu Fri Sat)
  set(_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(GET _weekdays ${_weekday} _weekday_name)
  list(GET _months ${_index} _month_name)
  if(_day LESS 10)
    set(_day 0${_day})
  endif()
  set(${result} "${_weekday_name}, ${_day} ${_month_name} ${_year} 00:00:00 +0000" PARENT_SCOPE)
endfunction()
txtmerge_rfc5322_date(${TXTMERGE_RELEASE_DATE} TXTMERGE_RELEASE_DATE_RFC5322)

# Debian wants manual pages and changelogs compressed with gzip -9n (no name
# or time in the header, so that two builds give the same bytes).
function(txtmerge_configure_gzipped template output)
  configure_file("${template}" "${output}" @ONLY)
  execute_process(COMMAND gzip -9nc "${output}" OUTPUT_FILE "${output}.gz"
                  RESULT_VARIABLE _status)
  if(NOT _status EQUAL 0)
    message(FATAL_ERROR "gzip could not compress ${output}")
  endif()
endfunction()

set(_sources "${PROJECT_SOURCE_DIR}/packaging")
set(_generated "${PROJECT_BINARY_DIR}/packaging")
txtmerge_configure_gzipped("${_sources}/txtmerge.1.in" "${_generated}/txtmerge.1")
txtmerge_configure_gzipped("${_sources}/txtmerge-cli.1.in" "${_generated}/txtmerge-cli.1")
txtmerge_configure_gzipped("${_sources}/changelog.in" "${_generated}/changelog")
configure_file("${_sources}/com.example.txtmerge.metainfo.xml.in"
               "${_generated}/com.example.txtmerge.metainfo.xml" @ONLY)

install(FILES "${_generated}/txtmerge.1.gz" "${_generated}/txtmerge-cli.1.gz"
        DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES "${_generated}/com.example.txtmerge.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
# Relative to the prefix, so that an install into ~/.local completes too
# (bash-completion also looks under $XDG_DATA_HOME).
install(FILES "${_sources}/txtmerge-cli.bash-completion"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/bash-completion/completions"
        RENAME txtmerge-cli)
install(FILES "${_sources}/copyright" "${_generated}/changelog.gz"
        DESTINATION "${CMAKE_INSTALL_DOCDIR}")

# Also what the "package" target builds.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME txtmerge)
set(CPACK_PACKAGE_VENDOR "txtmerge developers")
set(CPACK_PACKAGE_CONTACT "${TXTMERGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "join text files into one new file")
set(CPACK_PACKAGE_DESCRIPTION [=[
txtmerge joins .txt and .rtf files into one new file. Drop the files on its
window, put them in order, choose the options and press merge: a line with
each file's name before its content, a blank line after it, removal of
duplicate lines (which also sorts the lines in the order of the user's
language), and one of six encodings used to read every file and to write
the result: ANSI (the code page of the locale, GBK for Chinese), UTF-16
little and big endian, ASCII, UTF-8 and UTF-7.

The window speaks Simplified Chinese. The command txtmerge-cli does the
same merge for scripts and for machines without a display.]=])
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TXTMERGE_SITE_URL}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The shared libraries are found by dpkg-shlibdeps in the binaries themselves.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A Chinese font, which the programs use without linking it, so that no
# library dependency names it: without one every caption of the window is a
# box. Any of these draws it; dpkg-shlibdeps adds the libraries after them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk | fonts-wqy-microhei | fonts-wqy-zenhei")
# Also used without linking: the Chinese texts of Qt's own dialogs, and
# xdg-open, through which Qt opens listed files and the menu's web pages on
# most desktops. The window still works without them.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# lintian still says, as info: binary-has-unneeded-section, for the .comment
# section that strip keeps (it only names the compiler), and
# hardening-no-fortify-functions. The programs do call libc functions that
# _FORTIFY_SOURCE guards (read, pread, readlink, getcwd), and
# scripts/package.sh builds with it, but each call passes either a size the
# compiler proves fits its buffer or a buffer whose size it cannot know: no
# call becomes a checked __*_chk one, and lintian finds none.
set(CPACK_STRIP_FILES ON)
include(CPack)
