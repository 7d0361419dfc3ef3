# Names the page's build by what it serves and writes its service worker with that name, so a
# new build of any file gets a cache of its own (src/app/web/service_worker.js).
#   cmake -DPAGE=<page folder> -DTEMPLATE=<service_worker.js> -DFILES=<the page's own files, comma-separated> -P page_build.cmake
# The icons count too: a new icon alone must still give the build a new name.
string(REPLACE "," ";" page_files "${FILES}")
set(digest "")
foreach(file railhop.js railhop.wasm railhop.data ${page_files})
  file(SHA256 ${PAGE}/${file} one)
  string(APPEND digest ${one})
endforeach()
string(SHA256 digest "${digest}")
string(SUBSTRING ${digest} 0 16 RAILHOP_PAGE_BUILD)
configure_file(${TEMPLATE} ${PAGE}/sw.js @ONLY)
