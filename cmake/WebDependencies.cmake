# The libraries of the phone-browser build (emscripten), as the same targets the native build
# gets from find_package: Bullet and SQLite built for wasm by scripts/web-deps, and Debian's
# header-only libraries through the links it makes in build/web-deps/include.
set(RAILHOP_WEB_DEPS "${PROJECT_SOURCE_DIR}/build/web-deps" CACHE PATH "Where scripts/web-deps put the wasm libraries")
set(web_prefix "${RAILHOP_WEB_DEPS}/prefix")
set(web_headers "${RAILHOP_WEB_DEPS}/include")
foreach(needed "${web_prefix}/lib/libBulletDynamics.a" "${web_prefix}/lib/libsqlite3.a" "${web_headers}/glm"
    "${web_headers}/tinygltf/tiny_gltf.h")
  if(NOT EXISTS "${needed}")
    message(FATAL_ERROR "${needed} is missing: run scripts/web-deps (scripts/web runs it) before configuring the web build")
  endif()
endforeach()

function(railhop_header_target name dir)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${name} SYSTEM INTERFACE "${dir}")
endfunction()
railhop_header_target(glm::glm "${web_headers}")
railhop_header_target(nlohmann_json::nlohmann_json "${web_headers}")
railhop_header_target(CLI11::CLI11 "${web_headers}")
railhop_header_target(PkgConfig::STB "${web_headers}/stb")
set(TINYGLTF_INCLUDE_DIR "${web_headers}/tinygltf" CACHE PATH "tiny_gltf.h, linked by scripts/web-deps")

add_library(SQLite::SQLite3 STATIC IMPORTED GLOBAL)
set_target_properties(SQLite::SQLite3 PROPERTIES IMPORTED_LOCATION "${web_prefix}/lib/libsqlite3.a")
target_include_directories(SQLite::SQLite3 SYSTEM INTERFACE "${web_prefix}/include")

set(BULLET_INCLUDE_DIRS "${web_prefix}/include/bullet")
set(BULLET_LIBRARIES "${web_prefix}/lib/libBulletDynamics.a" "${web_prefix}/lib/libBulletCollision.a"
  "${web_prefix}/lib/libLinearMath.a")

