# The files that name the release, made from the project's version and the
# changelog, so that a new version changes them all at once:
#   the AppStream file (its <releases>: one for each changelog entry, with
#   the entry's date and items),
#   the manual pages (their .TH headers: the version and the date of the top
#   changelog entry, where the sources say @KRAV_VERSION@ and @KRAV_DATE@).
# The top changelog entry must be the project's version: a version without
# its entry stops the build.
#
#   cmake -DSOURCE_DIR=... -DOUT_DIR=... -DVERSION=... -DAPP_ID=...
#         [-DHOMEPAGE=https://...] -DMAN_PAGES="vortanel.6;..." -P release_files.cmake
#
# writes OUT_DIR/APP_ID.metainfo.xml, OUT_DIR/man/PAGE and
# OUT_DIR/source_date_epoch (the top entry's time, for the package). The AppStream
# file names the home page and the screenshots on it only when HOMEPAGE is
# given. Also used on its own by the package tests.
cmake_minimum_required(VERSION 3.25)
foreach(required SOURCE_DIR OUT_DIR VERSION APP_ID MAN_PAGES)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "release_files.cmake needs -D${required}=...")
  endif()
endforeach()

# krav_changelog_epoch(DATE OUT): the seconds since 1970 of a changelog date,
# "Thu, 24 Dec 2026 12:00:00 +0000" (RFC 5322, as Debian's changelogs have it).
function(krav_changelog_epoch date out)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  if(NOT date MATCHES "^[A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ([0-9][0-9]):([0-9][0-9]):([0-9][0-9]) ([+-])([0-9][0-9])([0-9][0-9])$")
    message(FATAL_ERROR "install/changelog: '${date}' is not a date like 'Thu, 24 Dec 2026 12:00:00 +0000'")
  endif()
  set(day ${CMAKE_MATCH_1})
  set(month ${CMAKE_MATCH_2})
  set(sign ${CMAKE_MATCH_7})
  set(numbers ${CMAKE_MATCH_3} ${CMAKE_MATCH_4} ${CMAKE_MATCH_5} ${CMAKE_MATCH_6} ${CMAKE_MATCH_8} ${CMAKE_MATCH_9})
  list(FIND months ${month} m)
  if(m LESS 0)
    message(FATAL_ERROR "install/changelog: no month '${month}' in '${date}'")
  endif()
  math(EXPR m "${m} + 1")
  # Leading zeros would read as octal.
  set(parts "")
  foreach(n IN LISTS day numbers)
    string(REGEX REPLACE "^0+([0-9])" "\\1" n "${n}")
    list(APPEND parts ${n})
  endforeach()
  list(GET parts 0 d)
  list(GET parts 1 y)
  list(GET parts 2 hour)
  list(GET parts 3 minute)
  list(GET parts 4 second)
  list(GET parts 5 zoneHours)
  list(GET parts 6 zoneMinutes)
  # Days since 1970-01-01 of the civil date (the proleptic Gregorian
  # calendar, years from 1970 on), counted from March so that the leap day
  # comes last.
  if(m LESS_EQUAL 2)
    math(EXPR y "${y} - 1")
    math(EXPR mp "${m} + 9")
  else()
    math(EXPR mp "${m} - 3")
  endif()
  math(EXPR era "${y} / 400")
  math(EXPR yoe "${y} - ${era} * 400")
  math(EXPR doy "(153 * ${mp} + 2) / 5 + ${d} - 1")
  math(EXPR doe "${yoe} * 365 + ${yoe} / 4 - ${yoe} / 100 + ${doy}")
  math(EXPR days "${era} * 146097 + ${doe} - 719468")
  math(EXPR offset "${zoneHours} * 3600 + ${zoneMinutes} * 60")
  math(EXPR epoch "${days} * 86400 + ${hour} * 3600 + ${minute} * 60 + ${second}")
  if(sign STREQUAL "+")
    math(EXPR epoch "${epoch} - ${offset}")
  else()
    math(EXPR epoch "${epoch} + ${offset}")
  endif()
  set(${out} ${epoch} PARENT_SCOPE)
endfunction()

# krav_utc_date(EPOCH OUT): YYYY-MM-DD of the moment, in UTC.
function(krav_utc_date epoch out)
  set(saved "$ENV{SOURCE_DATE_EPOCH}")
  set(ENV{SOURCE_DATE_EPOCH} ${epoch})  # which string(TIMESTAMP) takes for "now"
  string(TIMESTAMP date "%Y-%m-%d" UTC)
  set(ENV{SOURCE_DATE_EPOCH} "${saved}")
  set(${out} ${date} PARENT_SCOPE)
endfunction()

function(krav_xml_escape text out)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  string(REPLACE "\"" "&quot;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# ---- The changelog's entries --------------------------------------------------
# Each entry: "NAME (VERSION) DIST; urgency=U", items "  * text" with
# continuation lines "    text", and " -- NAME <ADDRESS>  DATE".
file(READ ${SOURCE_DIR}/install/changelog changelog)
string(REPLACE ";" "\\;" changelog "${changelog}")
string(REPLACE "\n" ";" lines "${changelog}")
set(versions "")
set(releases "")
set(item "")
set(items "")
foreach(line IN LISTS lines)
  if(line MATCHES "^vortanel \\(([^)]+)\\) ")
    set(version ${CMAKE_MATCH_1})
    list(APPEND versions ${version})
    set(items "")
  elseif(line MATCHES "^  \\* (.*)$")
    if(NOT item STREQUAL "")
      string(APPEND items "            <li>${item}</li>\n")
    endif()
    krav_xml_escape("${CMAKE_MATCH_1}" item)
  elseif(line MATCHES "^    +(.*)$")
    krav_xml_escape("${CMAKE_MATCH_1}" more)
    string(APPEND item " ${more}")
  elseif(line MATCHES "^ -- .*>  (.*)$")
    if(NOT item STREQUAL "")
      string(APPEND items "            <li>${item}</li>\n")
    endif()
    set(item "")
    krav_changelog_epoch("${CMAKE_MATCH_1}" epoch)
    krav_utc_date(${epoch} date)
    if(NOT DEFINED top_date)
      set(top_date ${date})
      set(top_epoch ${epoch})
    endif()
    string(APPEND releases "    <release version=\"${version}\" date=\"${date}\">\n"
                           "      <description>\n        <ul>\n${items}        </ul>\n      </description>\n"
                           "    </release>\n")
  endif()
endforeach()
list(GET versions 0 top_version)
if(NOT top_version STREQUAL VERSION)
  message(FATAL_ERROR "install/changelog begins with version ${top_version}, but the project is version ${VERSION}: "
                      "give the new version its changelog entry (dch -v ${VERSION} -c install/changelog)")
endif()

file(CONFIGURE OUTPUT ${OUT_DIR}/source_date_epoch CONTENT "${top_epoch}\n")

# ---- The AppStream file -------------------------------------------------------
set(KRAV_APP_ID ${APP_ID})
set(KRAV_RELEASES "${releases}")
set(KRAV_HOMEPAGE_ELEMENTS "")
set(KRAV_SCREENSHOTS "")
if(DEFINED HOMEPAGE AND NOT HOMEPAGE STREQUAL "")
  string(REGEX REPLACE "/+$" "" home "${HOMEPAGE}")
  krav_xml_escape("${home}" home)
  set(KRAV_HOMEPAGE_ELEMENTS "  <url type=\"homepage\">${home}</url>\n")
  # The pictures ./package.sh draws, for the home page's screenshots/ folder.
  set(shots "title|The title screen|A tela de título"
            "flight|Flying down to the landing site|Descendo até o local de pouso"
            "records|The table of the best astronauts|A tabela dos melhores astronautas")
  set(KRAV_SCREENSHOTS "  <screenshots>\n")
  set(kind " type=\"default\"")
  foreach(shot IN LISTS shots)
    string(REPLACE "|" ";" shot "${shot}")
    list(GET shot 0 name)
    list(GET shot 1 caption)
    list(GET shot 2 legenda)
    string(APPEND KRAV_SCREENSHOTS "    <screenshot${kind}>\n      <caption>${caption}</caption>\n"
                                   "      <caption xml:lang=\"pt\">${legenda}</caption>\n"
                                   "      <image>${home}/screenshots/${name}.png</image>\n    </screenshot>\n")
    set(kind "")
  endforeach()
  string(APPEND KRAV_SCREENSHOTS "  </screenshots>\n")
endif()
file(READ ${SOURCE_DIR}/install/vortanel.metainfo.xml.in template)
string(CONFIGURE "${template}" metainfo @ONLY)
# A placeholder left empty leaves no empty line behind.
string(REGEX REPLACE "\n\n+" "\n" metainfo "${metainfo}")
file(CONFIGURE OUTPUT ${OUT_DIR}/${APP_ID}.metainfo.xml CONTENT "${metainfo}" @ONLY)

# ---- The manual pages ---------------------------------------------------------
set(KRAV_VERSION ${VERSION})
set(KRAV_DATE ${top_date})
foreach(page IN LISTS MAN_PAGES)
  configure_file(${SOURCE_DIR}/docs/man/${page} ${OUT_DIR}/man/${page} @ONLY)
endforeach()
