# Writes the site's vortanel-build.js, the build's version (the release with
# a digest of every file of the site, so that any change is a new version)
# and the size of each file, for the page's progress bar; and the service
# worker from its template SW, with the version and the files it keeps. Run
# with cmake -P, given SITE, VERSION, SW and FILES (the site's file names,
# parted by commas).
string(REPLACE "," ";" FILES "${FILES}")
set(digests "")
set(sizes "")
set(names "")
foreach(f ${FILES})
  file(SHA256 ${SITE}/${f} d)
  file(SIZE ${SITE}/${f} n)
  string(APPEND digests "${f} ${d}\n")
  if(sizes)
    string(APPEND sizes ",\n")
  endif()
  string(APPEND sizes "    \"${f}\": ${n}")
  if(names)
    string(APPEND names ", ")
  endif()
  string(APPEND names "'${f}'")
endforeach()
file(SHA256 ${SW} d)
string(APPEND digests "service worker ${d}\n")
string(SHA256 digest "${digests}")
string(SUBSTRING ${digest} 0 12 digest)
file(WRITE ${SITE}/vortanel-build.js
"// Made by the build: which build this is, and its files with their sizes.
self.VORTANEL_BUILD = {
  version: \"${VERSION}-${digest}\",
  files: {
${sizes}
  },
};
")

set(VERSION "${VERSION}-${digest}")
set(FILES "[${names}, 'vortanel-build.js']")
configure_file(${SW} ${SITE}/vortanel-sw.js @ONLY)
