# Names the page's build by what it serves and writes its service worker with that name, so a
# new build of any file gets a cache of its own (src/app/web/service_worker.js).
#   cmake -DPAGE=<page folder> -DTEMPLATE=<service_worker.js> -P page_build.cmake
set(digest "")
foreach(file index.html railhop.js railhop.wasm railhop.data manifest.webmanifest)
  file(SHA256 ${PAGE}/${file} one)
  string(APPEND digest ${one})
endforeach()
string(SHA256 digest "${digest}")
string(SUBSTRING ${digest} 0 16 RAILHOP_PAGE_BUILD)
configure_file(${TEMPLATE} ${PAGE}/sw.js @ONLY)
